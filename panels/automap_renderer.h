// The automap's windows: the renderer (the painted, sliding map that takes
// clicks), the display the main window places (title band, frame, the
// renderer below), and the small top-level frame that holds the display
// when it is not docked. All the logic is pelk_automap_core's; these are
// the toolkit's side of it.
#pragma once

#include <string>

#include "panels/automap_core.h"
#include "panels/embedded_window.h"
#include "panels/popup_window.h"

class pelk_glyph_set;

// What the automap needs from the main window.
class pelk_automap_host {
 public:
  virtual ~pelk_automap_host() = default;
  virtual bool automap_connected() = 0;
  // A click's direction word, as if typed on the input line (echoed).
  virtual void automap_command(const char* word) = 0;
  // The map got the keyboard focus: hand it back to the input line.
  virtual void automap_focus(wxWindow* window) = 0;
  // The separate map window was closed: the map is switched off.
  virtual void automap_frame_closed() = 0;
};

class pelk_automap_renderer : public pelk_embedded_window {
 public:
  pelk_automap_renderer(wxWindow* parent, pelk_automap_host* host, int scale, const wxString& name);

  pelk_automap_core& core() { return core_; }
  const pelk_automap_core& core() const { return core_; }
  // The font of the direction labels (the main text font).
  void set_label_font(const pelk_glyph_set* font) { label_font_ = font; }

  void display_map(const char* payload, int length);
  // Jolts the view and plays the wall bump, unless ignored.
  void walk_failed(const char* payload);
  void set_exits(int bits);
  void clear_map();
  // One animation tick (the display calls it).
  void animate();

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  // Drawn in window pixels at the screen's device pixels.
  int drawing_scale() const override { return pelk_content_scale(*this); }

 private:
  void sync_connected();
  void on_mouse(wxMouseEvent& event);
  void on_focus(wxFocusEvent& event);

  pelk_automap_host* host_;
  pelk_automap_core core_;
  const pelk_glyph_set* label_font_ = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class pelk_automap_display : public pelk_embedded_window {
 public:
  // Joins the animation list for good.
  pelk_automap_display(wxWindow* parent, pelk_automap_host* host, int scale,
                       const wxString& name = "main automap");

  pelk_automap_renderer* renderer() { return renderer_; }
  // label_font: the direction labels; title_font: the title band.
  void set_fonts(const pelk_glyph_set* label_font, const pelk_glyph_set* title_font);

  // The tags.
  void display_map(const char* payload, int length) { renderer_->display_map(payload, length); }
  void walk_failed(const char* payload) { renderer_->walk_failed(payload); }
  void set_exits(int bits) { renderer_->set_exits(bits); }
  void set_area_name(const char* name);
  void set_combat(int on);
  const std::string& area_name() const { return area_name_; }
  int combat() const { return combat_; }

  // Scale changes re-lay out the display to its new preferred size.
  void set_map_size(int n);
  void increase_map_size();
  void decrease_map_size();
  int scale() const { return renderer_->core().scale(); }
  // Disconnect: no combat, no area name, an empty map.
  void clear_map();

  // (view + 2) by (view + 23): the frame, the title band and the view.
  wxSize preferred_size() const;

  void resize_internal(bool size_changed) override;
  void repaint_internal(pelk_bitmap& back_buffer) override;
  // Drawn in window pixels at the screen's device pixels.
  int drawing_scale() const override { return pelk_content_scale(*this); }
  int animation_callback(int elapsed_ms) override;

  // Longest area name kept.
  static constexpr size_t max_area_name = 80;

 private:
  void relayout();
  void on_focus(wxFocusEvent& event);

  pelk_automap_host* host_;
  pelk_automap_renderer* renderer_;
  const pelk_glyph_set* title_font_ = nullptr;
  std::string area_name_;
  int combat_ = 0;

  wxDECLARE_EVENT_TABLE();
};

// The separate "Vornhold Map" window. It lives for the whole run and is only
// shown and hidden; closing it hides it and tells the host.
class pelk_automap_frame : public pelk_frame {
 public:
  pelk_automap_frame(wxWindow* parent, pelk_automap_host* host);
  ~pelk_automap_frame() override;

 private:
  void on_close(wxCloseEvent& event);

  pelk_automap_host* host_;

  wxDECLARE_EVENT_TABLE();
};

// The automap frame of the main window (null when there is none).
extern pelk_automap_frame* pelk_main_automap_frame;
