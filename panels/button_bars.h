// The three button groups of the main frame: the function-key bar F1..F8,
// the column of twelve hint buttons and the compass pad of direction
// buttons. Records, text split and placement are button_bars_core's; these
// classes own the buttons and apply it.
#pragma once

#include <string>

#include "panels/button_bars_core.h"
#include "panels/buttons.h"
#include "panels/transparent_window.h"

class pelk_panel_host;

class pelk_fkey_button : public pelk_image_button {
 public:
  pelk_fkey_button(wxWindow* parent, int number, pelk_panel_host& host);

  // At most 400 characters; splits it for the button and redraws.
  void set_text(const char* text);
  void set_active(bool active);
  int number() const { return number_; }
  const char* name() const { return name_; }
  const std::string& text() const { return text_; }
  const pelk_fkey_lines& lines() const { return lines_; }
  bool is_active() const { return active_ != 0; }

  void rebuild_images();
  void resize_internal(bool size_changed) override;

 private:
  void on_click(wxCommandEvent& event);
  void split();
  // The whole text and the key's command as a tooltip, while the button
  // cuts its text and the settings ask for tooltips.
  void update_tooltip();

  pelk_panel_host& host_;
  int number_;
  char name_[8];
  std::string text_;
  pelk_fkey_lines lines_;
  int active_ = 0;
};

class pelk_fkey_manager : public pelk_transparent_window {
 public:
  pelk_fkey_manager(wxWindow* parent, pelk_panel_host& host);

  // "bf" + n: n 1..8 sets or clears a key, 9..12 are ignored, anything
  // else is logged.
  void setup_button(const char* tag, const char* payload);
  void set_active(bool active);
  void clear_all();
  void set_click_sound(const pelk_click_sound& sound);
  static int preferred_width(int height) { return 8 * height - 10; }
  pelk_fkey_button* button(int number) const;

  void apply_visibility(bool shown) override;
  void layout() override;
  void rebuild_buttons() override;

 private:
  pelk_fkey_button* buttons_[pelk_fkey_count] = {};
};

class pelk_hint_buttons : public pelk_transparent_window {
 public:
  explicit pelk_hint_buttons(wxWindow* parent);

  // "b" + n: n 1..12 with a label line and a command; "b" + n + "t" is not
  // a button; other numbers are logged.
  void setup_button(const char* tag, const char* payload);
  // "bclear", and the start and end of a connection.
  void clear_hints();
  // "Connect" and "Quit" while offline.
  void set_offline_hints();
  void flash_all();
  void set_click_sound(const pelk_click_sound& sound);
  // Where the buttons send their commands.
  void set_command_handler(const pelk_command_handler& handler);
  // Whether a cut label shows whole in a tooltip (see pelk_command_button).
  void set_tooltip_setting(const std::function<bool()>& wanted);
  pelk_command_button* button(int number) const;

  void apply_visibility(bool shown) override;
  void layout() override;
  void rebuild_buttons() override;

 private:
  pelk_command_button* buttons_[pelk_hint_count] = {};
};

class pelk_direction_buttons : public pelk_transparent_window {
 public:
  explicit pelk_direction_buttons(wxWindow* parent);

  void enable_all();
  void disable_all();
  // Ten exit bits: each button but Out is lit when its exit exists. Only
  // buttons whose look changes are redrawn.
  void set_exits(int exits);
  void set_click_sound(const pelk_click_sound& sound);
  // Where the buttons send their commands.
  void set_command_handler(const pelk_command_handler& handler);
  static int preferred_width() { return 97; }
  static int preferred_height() { return 130; }
  pelk_command_button* button(int index) const;

  void apply_visibility(bool shown) override;
  void layout() override;
  void rebuild_buttons() override;

 private:
  pelk_command_button* buttons_[pelk_direction_count] = {};
};
