// Buttons drawn from images: the image button (five state images), the
// themed text button and the button that runs a command line.
#pragma once

#include <functional>
#include <utility>

#include "panels/embedded_window.h"

class pelk_glyph_set;

// The click tick a button plays once per fired click, given by its owner
// (the main frame passes the mixer's); a button without one is silent.
using pelk_click_sound = std::function<void()>;

class pelk_image_button : public pelk_embedded_window {
 public:
  enum { STATE_UP = 0, STATE_DOWN = 1, STATE_DISABLED = 2 };

  pelk_image_button(wxWindow* parent, wxWindowID id = wxID_ANY,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(20, 20),
                    long style = wxBORDER_NONE, const wxString& name = wxPanelNameStr);

  void set_image_up(const pelk_bitmap& image);
  void set_image_down(const pelk_bitmap& image);
  void set_image_disabled(const pelk_bitmap& image);
  void set_image_up_hover(const pelk_bitmap& image);
  void set_image_down_hover(const pelk_bitmap& image);
  void set_enabled(bool enabled);
  void set_state(int state);
  void set_toggle_mode(bool toggle);
  void set_click_sound(pelk_click_sound sound) { click_sound_ = std::move(sound); }
  bool Show(bool show = true) override;

  int get_state() const { return state_; }
  bool is_hover() const { return hover_ != 0; }
  bool is_toggle_mode() const { return toggle_mode_ != 0; }

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  // Drawn in window pixels at the screen's device pixels.
  int drawing_scale() const override { return pelk_content_scale(*this); }
  int animation_callback(int elapsed_ms) override;

 protected:
  // Sends wxEVT_BUTTON through this button's handler, then the tick.
  void fire_click();

  pelk_bitmap image_up_;
  pelk_bitmap image_up_hover_;
  pelk_bitmap image_down_;
  pelk_bitmap image_down_hover_;
  pelk_bitmap image_disabled_;
  int has_up_hover_ = 0;
  int has_down_hover_ = 0;
  int toggle_mode_ = 0;
  int state_ = STATE_UP;
  int hover_ = 0;

 private:
  void on_mouse(wxMouseEvent& event);

  pelk_click_sound click_sound_;
  wxDECLARE_EVENT_TABLE();
};

class pelk_button : public pelk_image_button {
 public:
  static constexpr int max_label = 400;

  pelk_button(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxSize(20, 20), long style = wxBORDER_NONE,
              const wxString& name = wxPanelNameStr);

  // At most 400 characters; null counts as empty. Rebuilds the images.
  void set_label(const char* label);
  void set_lit(bool lit);
  const char* get_label() const { return label_; }
  bool is_lit() const { return lit_ != 0; }

  // All five images from the current button theme and the button font.
  virtual void rebuild_images();
  void resize_internal(bool size_changed) override;
  // Images a lit change left stale are made here, once, when shown.
  void repaint_internal(pelk_bitmap& back_buffer) override;

  // The font labels are drawn with; null uses the process-wide button font.
  void set_label_font(const pelk_glyph_set* font);

 protected:
  char label_[max_label + 1] = {};
  int lit_ = 1;
  // set_lit changed the look: the images wait for the next paint, so a
  // stream of exits records between two frames costs one rebuild.
  bool images_stale_ = false;
  const pelk_glyph_set* label_font_ = nullptr;
};

// Where a command button sends its command line, given by its owner: the
// main frame's command processor (with echo on), which also returns the
// focus to the input line and lets the main display follow new output.
using pelk_command_handler = std::function<void(const char* command)>;

class pelk_command_button : public pelk_button {
 public:
  static constexpr int max_command = 400;

  // Disabled, no label, no command.
  explicit pelk_command_button(wxWindow* parent);

  // Command null or empty means none. Rebuilds the images.
  void set_label_and_command(const char* label, const char* command, bool enabled);
  void clear();
  const char* get_command() const { return command_; }
  // None (the default): a click sends nothing.
  void set_command_handler(pelk_command_handler handler) { command_handler_ = std::move(handler); }
  // Asked whether a cut label shows whole, with the command, in a tooltip;
  // none (the default): no tooltip.
  void set_tooltip_setting(std::function<bool()> wanted);
  void rebuild_images() override;

 private:
  void on_click(wxCommandEvent& event);
  void update_tooltip();
  char command_[max_command + 1] = {};
  pelk_command_handler command_handler_;
  std::function<bool()> tooltip_wanted_;
};
