/*
 * Parses three kinds of text record into numbers and a name, works out where the bars fit, and
 * paints them into a bitmap. The update methods store values and report whether something changed
 * that needs drawing; they never draw. compute_layout turns the switches, window size and font
 * into layout_, which paint and bar_at only read, so it has to run again after one of those inputs
 * changes. The same switches gate drawing and hit testing, so a hidden bar cannot be hit.
 */
#include "panels/vitals.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "panels/glyph_set.h"
#include "panels/payload_cursor.h"
#include "panels/status_paint.h"

namespace {

const pelk_color white(255, 255, 255);
const pelk_color black(0, 0, 0);
const pelk_color hp_edge(255, 32, 32), hp_body(128, 0, 0);
const pelk_color mana_edge(64, 96, 255), mana_body(0, 64, 160);
const pelk_color move_edge(255, 255, 64), move_body(160, 160, 0);
const pelk_color enemy_edge(255, 128, 64), enemy_body(128, 64, 32);

const char* const no_enemy = "(no enemy)";

int measure(const pelk_glyph_set& font, const char* text, int* height) {
  int w = 0;
  font.GetTextExtent(text, &w, height);
  return w;
}

// The probe texts of the three labelled styles: hp, mana, move, experience.
const char* const probes[3][4] = {
    {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
    {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
    {" hp:0000  ", " mn:0000  ", " mv:0000  ", nullptr},
};

}  // namespace

// Goes through the value pairs: even slots hold the current value, odd slots the maximum.
void pelk_vitals::reset() {
  for (int i = 0; i < 6; i += 2) {
    values_[i] = -1;
    values_[i + 1] = 1;
  }
  enemy_percent_ = -1;
  set_enemy_name(no_enemy, nullptr);
  for (int& l : layers_) l = 0;
}

// A null end means name is zero-terminated. At most 127 bytes are copied, which leaves room for
// the terminator in the 128-byte buffer.
void pelk_vitals::set_enemy_name(const char* name, const char* end) {
  size_t n = end ? size_t(end - name) : strlen(name);
  if (n > sizeof(enemy_name_) - 1) n = sizeof(enemy_name_) - 1;
  memcpy(enemy_name_, name, n);
  enemy_name_[n] = 0;
}

bool pelk_vitals::update_vitals(const char* payload) {
  pelk_payload_cursor cursor(payload);
  bool changed = false;
  for (int i = 0; i < 6; i++) {
    int v;
    // Numbers are stored as they are read, so a record that ends early keeps the ones before the
    // gap but still returns false.
    if (!cursor.next_atoi(&v)) return false;
    changed |= values_[i] != v;
    values_[i] = v;
  }
  return changed;
}

pelk_enemy_update pelk_vitals::update_enemy(const char* payload, int enemy_hpbar_enable,
                                            int hpbar_enable, int exp_display) {
  pelk_enemy_update result;
  pelk_payload_cursor cursor(payload);
  int percent;
  // A payload without a percentage means there is no enemy. The state goes back to its reset
  // values, and show_window stays at -1, so the window is left as it is.
  if (!cursor.next_atoi(&percent)) {
    const bool changed = enemy_percent_ != -1 || strcmp(enemy_name_, no_enemy) != 0;
    enemy_percent_ = -1;
    set_enemy_name(no_enemy, nullptr);
    if (enemy_hpbar_enable) result.repaint = changed;
    else show_enemy_ = 0;
    return result;
  }
  const bool percent_changed = enemy_percent_ != percent;
  enemy_percent_ = percent;
  const char* name = cursor.rest();
  // A percentage without a name is stored, but asks for neither a repaint nor a window change.
  if (!*name) return result;
  // The name is the rest of the payload; compared within the kept length.
  const char* end = name + strlen(name);
  // Cutting the new name to the stored length before comparing keeps an overlong name from looking
  // changed on each record.
  const size_t n = std::min(size_t(end - name), sizeof(enemy_name_) - 1);
  if (strlen(enemy_name_) != n || memcmp(enemy_name_, name, n) != 0) {
    set_enemy_name(name, name + n);
    result.repaint = true;
  } else {
    result.repaint = percent_changed;
  }
  result.show_window = (enemy_hpbar_enable || hpbar_enable || exp_display) ? 1 : 0;
  return result;
}

bool pelk_vitals::update_experience(const char* payload, int exp_display) {
  // Slots the payload does not fill stay 0, and paint takes the first 0 as the end of the list.
  int next[layer_count] = {0};
  pelk_payload_cursor cursor(payload);
  for (int i = 0; i < layer_count; i++)
    if (!cursor.next_atoi(&next[i])) break;
  // Largest first; eight slots, so a simple exchange sort.
  for (int i = 0; i < layer_count; i++)
    for (int j = i + 1; j < layer_count; j++)
      if (next[j] > next[i]) std::swap(next[i], next[j]);
  bool changed = false;
  for (int i = 0; i < layer_count; i++) {
    // Comparing after the sort means the same layers sent in another order do not count as a
    // change. The values are stored even when exp_display is off; only the result depends on it.
    changed |= layers_[i] != next[i];
    layers_[i] = next[i];
  }
  return changed && exp_display;
}

// Stores each switch as 0 or 1. The positions are not recomputed here.
void pelk_vitals::set_switches(int show_vitals, int show_experience, int show_enemy) {
  show_vitals_ = show_vitals ? 1 : 0;
  show_experience_ = show_experience ? 1 : 0;
  show_enemy_ = show_enemy ? 1 : 0;
}

void pelk_vitals::compute_layout(int W, int H, const pelk_glyph_set& font) {
  pelk_vitals_layout l;
  const bool V = show_vitals_, X = show_experience_, E = show_enemy_;
  int th = 0;
  // Experience alone needs no fitting: one bar over two thirds of the width, with the long label
  // style.
  if (X && !V && !E) {
    measure(font, " exp:FULL ", &th);
    l.style = 0;
    l.exp_x = 10;
    l.bar_width = W * 2 / 3;
  } else {
    // With vitals and experience but no enemy all four bars share the row;
    // otherwise the experience bar sits above (or on) the move bar.
    const bool four = V && X && !E;
    const int divisor = four ? 4 : 3;
    // A label style is accepted only if its bars come out wider than this limit. With W 700 and
    // three bars the limit is 100: labels of 100 each leave (700 - 300 - 20) / 3 = 126, which
    // passes, while labels of 130 leave 96, so the next style is tried.
    const int test = four ? W / 10 : W / 7;
    int a = 0, b = 0, c = 0, d = 0;
    int style = 0;
    for (; style < 3; style++) {
      a = measure(font, probes[style][0], &th);
      b = measure(font, probes[style][1], &th);
      c = measure(font, probes[style][2], &th);
      // The last style has no experience probe, so d keeps the width measured for the style before
      // it. That still fits, since both draw the same "xp" label.
      if (four && probes[style][3]) d = measure(font, probes[style][3], &th);
      l.bar_width = (W - a - b - c - d - 20) / divisor;
      if (test < l.bar_width) break;
    }
    if (style < 3) {
      l.style = style;
      l.hp_x = 10;
      l.mana_x = l.hp_x + l.bar_width + a;
      l.move_x = l.mana_x + l.bar_width + b;
      l.exp_x = four ? l.move_x + l.bar_width + c : l.move_x;
    } else {
      // No labelled style fitted, so the bars are separated by plain gaps of 10. With W 350 and
      // three bars each is 100 wide, at x 10, 120 and 230. The minimum of 15 keeps the width
      // positive in a very narrow window.
      l.style = 3;
      l.bar_width = std::max(15, (W - 50) / divisor);
      l.hp_x = 10;
      l.mana_x = l.hp_x + l.bar_width + 10;
      l.move_x = l.mana_x + l.bar_width + 10;
      l.exp_x = four ? l.move_x + l.bar_width + 10 : l.move_x;
    }
  }
  // Vitals and enemy together need two rows, with the vitals in the lower half. For H 40 the bars
  // are 10 high at y 5 and 25; in the single-row case below, one bar is 20 high at y 10.
  if (V && E) {
    l.bar_height = H / 4;
    l.vital_y = H / 8 + H / 2;
    l.second_y = H / 8;
    l.second_label_y = (H / 2 - th) / 2;
    l.vital_label_y = H / 2 + l.second_label_y;
  } else {
    l.bar_height = H / 2;
    l.vital_y = l.second_y = H / 4;
    l.vital_label_y = l.second_label_y = (H - th) / 2;
  }
  layout_ = l;
}

void pelk_vitals::paint(pelk_bitmap& bitmap, const pelk_glyph_set& font, int border_flags,
                        const pelk_flash_counter& flash) const {
  const pelk_vitals_layout& l = layout_;
  const int bw = l.bar_width, bh = l.bar_height;
  bitmap.Clear(black);
  if (border_flags)
    draw_status_border(bitmap, border_flags, flash, bitmap.GetWidth(), bitmap.GetHeight());

  char text[96];
  // Style 3 has no row in the format table, so this test also guards the index.
  if (l.style <= 2) {
    if (show_vitals_) {
      static const char* const formats[3][3] = {
          {" hp:%4d/%d", " mana:%4d/%d", " move:%4d/%d"},
          {" hp:%4d/%d", " mn:%4d/%d", " mv:%4d/%d"},
          {" hp:%4d", " mn:%4d", " mv:%4d"},
      };
      const int xs[3] = {l.hp_x, l.mana_x, l.move_x};
      for (int i = 0; i < 3; i++) {
        // The shortest formats print only the current value; snprintf ignores the extra maximum.
        snprintf(text, sizeof text, formats[l.style][i], values_[2 * i], values_[2 * i + 1]);
        bitmap.DrawTextTransparent(font, text, xs[i] + bw + 1, l.vital_label_y, white);
      }
    }
    if (show_experience_) {
      const char* name = l.style == 0 ? "exp" : "xp";
      // Layer 0 is the largest after sorting. The 64-bit product cannot overflow, and the division
      // rounds down: 456 gives 45%, and 1000 or more shows FULL.
      const int64_t percent = std::max<int64_t>(0, int64_t(layers_[0]) * 100 / 1000);
      if (percent < 100) snprintf(text, sizeof text, " %s: %d%%", name, static_cast<int>(percent));
      else snprintf(text, sizeof text, " %s: FULL", name);
      bitmap.DrawTextTransparent(font, text, l.exp_x + bw + 1,
                                 show_enemy_ ? l.second_label_y : l.vital_label_y, white);
    }
  }
  if (show_enemy_) {
    // One byte larger than the name buffer, to hold the leading space as well as the name and its
    // terminator.
    char label[enemy_name_size + 1];
    label[0] = ' ';
    memcpy(label + 1, enemy_name_, strlen(enemy_name_) + 1);
    bitmap.DrawTextTransparent(font, label, l.hp_x + bw + 1, l.second_label_y, white);
  }
  if (show_vitals_) {
    draw_bar(bitmap, l.hp_x - 1, l.vital_y - 1, bw, bh, bar_fill(bw, hp(), hp_max()), hp_body,
             hp_edge);
    draw_bar(bitmap, l.mana_x - 1, l.vital_y - 1, bw, bh, bar_fill(bw, mana(), mana_max()),
             mana_body, mana_edge);
    draw_bar(bitmap, l.move_x - 1, l.vital_y - 1, bw, bh, bar_fill(bw, move(), move_max()),
             move_body, move_edge);
    // Tick marks go on after the bars so that the fills do not cover them, and they take the edge
    // and body colours in swapped order.
    draw_tick_marks(bitmap, l.hp_x, l.vital_y, bw, bh, hp(), hp_max(), hp_edge, hp_body);
    draw_tick_marks(bitmap, l.mana_x, l.vital_y, bw, bh, mana(), mana_max(), mana_edge, mana_body);
    draw_tick_marks(bitmap, l.move_x, l.vital_y, bw, bh, move(), move_max(), move_edge, move_body);
  }
  if (show_enemy_) {
    draw_bar(bitmap, l.hp_x - 1, l.second_y - 1, bw, bh, bar_fill(bw, enemy_percent_, 100),
             enemy_body, enemy_edge);
  }
  if (show_experience_) {
    draw_bar_frame(bitmap, l.exp_x - 1, l.second_y - 1, bw, bh);
    // Layers run from largest to smallest, so each shorter one is painted over the longer one and
    // both stay visible. The shades brighten with i: fill 48 with edge 144 for the first, 80 with
    // 176 for the second, capped at 192 and 255.
    for (int i = 0; i < layer_count && layers_[i] != 0; i++) {
      const int s = std::min(192, 48 + 32 * i);
      const int e = std::min(255, s + 96);
      const int w = bar_fill(bw, layers_[i], 1000);
      if (w <= 0) continue;
      // The corners are inclusive, hence the -1: a width of 5 starting at x 10 ends at x 14.
      const int x2 = l.exp_x + w - 1, y2 = l.second_y + bh - 1;
      bitmap.DrawFilledRectangle(l.exp_x, l.second_y, x2, y2, pelk_color(s, 0, s));
      bitmap.DrawLine(l.exp_x, l.second_y, x2, l.second_y, pelk_color(e, 0, e));
      bitmap.DrawLine(l.exp_x, y2, x2, y2, pelk_color(e, 0, e));
    }
  }
}

pelk_vitals_bar pelk_vitals::bar_at(int x, int y) const {
  const pelk_vitals_layout& l = layout_;
  auto inside = [&](int bx, int by) {
    return x >= bx && x <= bx + l.bar_width && y >= by && y <= by + l.bar_height;
  };
  // The switches must be checked as well as the position, because bars share coordinates: the
  // enemy bar uses hp_x, and in a single row it would otherwise be reported as health.
  if (show_vitals_) {
    if (inside(l.hp_x, l.vital_y)) return PELK_VITALS_HP;
    if (inside(l.mana_x, l.vital_y)) return PELK_VITALS_MANA;
    if (inside(l.move_x, l.vital_y)) return PELK_VITALS_MOVE;
  }
  if (show_enemy_ && inside(l.hp_x, l.second_y)) return PELK_VITALS_ENEMY;
  if (show_experience_ && inside(l.exp_x, l.second_y)) return PELK_VITALS_EXPERIENCE;
  return PELK_VITALS_NONE;
}

const char* pelk_vitals::tooltip(pelk_vitals_bar bar) {
  switch (bar) {
    case PELK_VITALS_HP: return "Your current health.";
    case PELK_VITALS_MANA: return "Your current mana.";
    case PELK_VITALS_MOVE: return "Your current movement.";
    case PELK_VITALS_ENEMY: return "Your current enemy's health.";
    case PELK_VITALS_EXPERIENCE: return "Your accumulated experience towards your next level.";
    case PELK_VITALS_NONE: break;
  }
  return nullptr;
}
