// The vitals display without the toolkit: the values of the "hp",
// "enemyhp" and "xpp" records, the layout that picks one of four label
// styles from the width, the painting into the back buffer and the bar
// under a point (tooltips). pelk_status_display is the window around it.
#pragma once

#include "panels/bitmap.h"
#include "panels/flash_counter.h"

class pelk_glyph_set;

struct pelk_vitals_layout {
  int style = 0;  // 0..3; 3 draws no labels
  int bar_width = 1;
  int bar_height = 1;
  int hp_x = 0;
  int mana_x = 0;
  int move_x = 0;
  int exp_x = 0;
  int vital_y = 0;   // the hp, mana and move bars
  int second_y = 0;  // the enemy and experience bars
  int vital_label_y = 0;
  int second_label_y = 0;
};

// What an "enemyhp" record asks of the window.
struct pelk_enemy_update {
  bool repaint = false;
  int show_window = -1;  // -1 leave, 0 hide, 1 show
};

enum pelk_vitals_bar {
  PELK_VITALS_NONE = 0,
  PELK_VITALS_HP,
  PELK_VITALS_MANA,
  PELK_VITALS_MOVE,
  PELK_VITALS_ENEMY,
  PELK_VITALS_EXPERIENCE,
};

class pelk_vitals {
 public:
  static constexpr int layer_count = 8;
  // Longest enemy name kept; longer names are cut.
  static constexpr int enemy_name_size = 128;

  pelk_vitals() { reset(); }

  // Values as after a disconnect: -1 current, 1 maximum, no enemy, no
  // experience.
  void reset();

  // "hp": six numbers; true when all six were read and one changed.
  bool update_vitals(const char* payload);
  // "enemyhp": percent and name (empty: no enemy). The three settings
  // decide what the window does.
  pelk_enemy_update update_enemy(const char* payload, int enemy_hpbar_enable, int hpbar_enable,
                                 int exp_display);
  // "xpp": up to eight layers in tenths of a percent, kept largest first;
  // true when a layer changed and exp_display is on.
  bool update_experience(const char* payload, int exp_display);

  // The three groups shown (copied from the settings by the main window).
  void set_switches(int show_vitals, int show_experience, int show_enemy);
  int show_vitals() const { return show_vitals_; }
  int show_experience() const { return show_experience_; }
  int show_enemy() const { return show_enemy_; }
  void set_show_enemy(int on) { show_enemy_ = on; }

  // width and height of the window; font is the button font.
  void compute_layout(int width, int height, const pelk_glyph_set& font);
  const pelk_vitals_layout& layout() const { return layout_; }

  // The whole picture, border included (flags as pelk_border_edge).
  void paint(pelk_bitmap& bitmap, const pelk_glyph_set& font, int border_flags,
             const pelk_flash_counter& flash) const;

  // The bar under (x, y), first hit in the order hp, mana, move, enemy,
  // experience; and its tooltip (null for none).
  pelk_vitals_bar bar_at(int x, int y) const;
  static const char* tooltip(pelk_vitals_bar bar);

  // Values.
  int hp() const { return values_[0]; }
  int hp_max() const { return values_[1]; }
  int mana() const { return values_[2]; }
  int mana_max() const { return values_[3]; }
  int move() const { return values_[4]; }
  int move_max() const { return values_[5]; }
  int layer(int i) const { return layers_[i]; }
  const char* enemy_name() const { return enemy_name_; }
  int enemy_percent() const { return enemy_percent_; }

 private:
  void set_enemy_name(const char* name, const char* end);

  int values_[6];
  int layers_[layer_count];
  char enemy_name_[enemy_name_size];
  int enemy_percent_ = -1;
  int show_vitals_ = 0;
  int show_experience_ = 0;
  int show_enemy_ = 0;
  pelk_vitals_layout layout_;
};
