// The main frame's automap: creating it with its own frame, its tags,
// placing it docked (an overlay of the main display in layout mode 0, a
// child of the frame in modes 1 and 2) or in the "Vornhold Map" window,
// the automap toggle, the map-size menu items and the size shortcuts.
#include "app/automap_controller.h"

#include <wx/wx.h>

#include <algorithm>

#include "app/core/layout_input.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "config/kx_config.h"
#include "panels/font.h"
#include "protocol/game_session.h"

namespace {

constexpr int big_map_scale = 15;
constexpr int medium_map_scale = 11;
constexpr int small_map_scale = 7;

}  // namespace

// Only keeps the references, so all five objects must outlive the controller; no window exists
// until create(). windows_ is a reference too, so main_display is read at each use and may be
// filled in after this constructor has run.
pelk_automap_controller::pelk_automap_controller(wxFrame& frame, KxConfig& config,
                                                 pelk_game_session& session, pelk_frame_host& host,
                                                 const pelk_frame_windows& windows)
    : frame_(frame), config_(config), session_(session), host_(host), windows_(windows) {}

bool pelk_automap_controller::automap_connected() { return session_.is_connected(); }
// A word from the map goes straight to the session's command processing with echo 1, not through
// the alias expansion that pelk_automation_controller::typed_line applies.
void pelk_automap_controller::automap_command(const char* word) {
  session_.process_command_line(word, 1);
}
void pelk_automap_controller::automap_focus(wxWindow* window) { host_.transfer_focus_main(window); }

void pelk_automap_controller::create() {
  // The frame is made first and the display after it, so a non-null automap_display_, which the
  // other methods test, also means that automap_frame_ exists.
  automap_frame_ = new pelk_automap_frame(&frame_, this);
  frame_memory_ = std::make_unique<pelk_window_memory>(*automap_frame_, false);
  automap_display_ = new pelk_automap_display(&frame_, this, config_.get_automap_size());
  automap_display_->set_fonts(pelk_main_font, pelk_button_font);
  // The stored size may be beyond what the map draws; keep the one in use.
  config_.set_automap_size(automap_display_->scale());
  // The display starts as a child of the frame; place() later gives it the parent that the
  // settings call for.
  pelk_main_display_set_automap_overlay(windows_.main_display, automap_display_);

  pelk_tag_dispatcher& tags = session_.dispatcher();
  // The handlers use automap_display_ without a null check, so they are registered only once it
  // exists.
  tags.register_tag("map", [this](const char*, const char* data, int length) {
    automap_display_->display_map(data, length);
  });
  tags.register_tag("walkfail", [this](const char*, const char* data, int) {
    automap_display_->walk_failed(data);
  });
  tags.register_tag("areaname", [this](const char*, const char* data, int) {
    automap_display_->set_area_name(data);
  });
}

// Before create() or after destroy() there is no display and the call is dropped; the forwarding
// methods below keep the same rule.
void pelk_automap_controller::set_combat(int on) {
  if (automap_display_) automap_display_->set_combat(on);
}

void pelk_automap_controller::set_exits(int exits) {
  if (automap_display_) automap_display_->set_exits(exits);
}

void pelk_automap_controller::clear_map() {
  if (automap_display_) automap_display_->clear_map();
}

void pelk_automap_controller::start_flash() {
  if (automap_display_) automap_display_->start_flash();
}

// Hands over the fonts as the globals hold them now, so it has to be called again after they
// change.
void pelk_automap_controller::set_fonts() {
  if (automap_display_) automap_display_->set_fonts(pelk_main_font, pelk_button_font);
}

void pelk_automap_controller::request_repaint() {
  if (automap_display_) automap_display_->request_repaint();
}

void pelk_automap_controller::destroy() {
  // Detached first, so that the main display is not left holding a pointer to a destroyed overlay.
  pelk_main_display_set_automap_overlay(windows_.main_display, nullptr);
  // The display (with its renderer) goes now, while the host it calls
  // still exists; the map window, a plain child frame, goes with the frame.
  if (automap_display_) automap_display_->Destroy();
  // From here on the null checks turn later calls, such as a late layout or menu choice, into
  // no-ops.
  automap_display_ = nullptr;
}

// --- placement ------------------------------------------------------------------------

void pelk_automap_controller::place() {
  // Placing chooses the parent and the visibility. A docked map gets its position and size only
  // from apply_layout(), which is why callers go on to layout_windows().
  if (!automap_display_) return;
  const KxConfig& c = config_;
  automap_display_->Show(c.get_automap_display() != 0);
  if (c.get_automap_docked()) {
    // In layout mode 0 the main display names the overlay's parent. If it returns null, the map
    // keeps the parent it has.
    wxWindow* parent = c.get_current_layout() == 0
                           ? pelk_main_display_overlay_parent(windows_.main_display)
                           : &frame_;
    if (parent && automap_display_->GetParent() != parent) automap_display_->Reparent(parent);
    automap_frame_->Hide();
    return;
  }
  if (automap_display_->GetParent() != automap_frame_) automap_display_->Reparent(automap_frame_);
  const wxSize size = automap_display_->preferred_size();
  // The display is sized before its window, whose client area is then taken from it. The floor of
  // 1 keeps an empty preferred size from giving a zero-sized window: 0 by 0 becomes 1 by 1.
  automap_display_->set_dimensions(0, 0, std::max(1, size.GetWidth()),
                                   std::max(1, size.GetHeight()));
  automap_frame_->SetClientSize(automap_display_->GetSize());
  automap_frame_->Show(c.get_automap_display() != 0);
  automap_frame_->Refresh(false);
}

// Changes visibility only, never the parent. When the map is on and docked, the separate window is
// left alone, since place() has hidden it; when the map is off, both are hidden whatever the
// docking.
void pelk_automap_controller::show() {
  if (!automap_display_) return;
  const KxConfig& c = config_;
  if (c.get_automap_display()) {
    if (!c.get_automap_docked()) automap_frame_->Show();
    automap_display_->Show();
  } else {
    automap_frame_->Hide();
    automap_display_->Hide();
  }
  // The title follows the connection ("  Map  " offline).
  automap_display_->request_repaint();
}

void pelk_automap_controller::restore_window(const kx_window_record& saved) {
  if (frame_memory_) frame_memory_->restore(saved);
}

// Without a window there is nothing to record, and the caller gets a default record.
kx_window_record pelk_automap_controller::window_record() {
  return frame_memory_ ? frame_memory_->record() : kx_window_record();
}

void pelk_automap_controller::fill_layout_panels(pelk_layout_panels* p) const {
  // The panels that size themselves fill in their sizes here as they are
  // built.
  if (!automap_display_) return;
  p->automap = true;
  // The size comes from the map's current scale, so any scale change needs a new layout pass to
  // take effect.
  const wxSize map_size = automap_display_->preferred_size();
  p->automap_width = map_size.GetWidth();
  p->automap_height = map_size.GetHeight();
}

// The layout supplies only a position; the size is the map's own. In its own window the map sits
// at 0,0 and the client area is fitted to it, while a docked map that the layout did not place
// keeps its last dimensions.
void pelk_automap_controller::apply_layout(const pelk_layout& l) {
  if (!automap_display_) return;
  const KxConfig& c = config_;
  const wxSize size = automap_display_->preferred_size();
  if (!c.get_automap_docked()) {
    automap_frame_->SetClientSize(size);
    automap_display_->set_dimensions(0, 0, size.GetWidth(), size.GetHeight());
  } else if (l.automap_placed) {
    automap_display_->set_dimensions(l.automap_x, l.automap_y, size.GetWidth(), size.GetHeight());
  }
}

// --- the toggle, menus and sizes ------------------------------------------------------------

void pelk_automap_controller::enable_map_menus() {
  const bool on = config_.get_automap_display() != 0;
  // Runs over consecutive ids, so the big, medium, small, bigger and smaller items must stay
  // together in the enum, with no unrelated item between them.
  for (int id = KX_MENU_BIG_MAP; id <= KX_MENU_MAP_SMALLER; ++id) host_.enable_menu(id, on);
}

// Closing the map's own window also arrives here, with 0, through automap_frame_closed().
void pelk_automap_controller::automap_toggle(int value) { toggle_to(value, false); }
void pelk_automap_controller::server_automap_toggle(int value) { toggle_to(value, true); }

// The setting is written first because the check mark, the menu items, place() and show() all read
// it back. The layout comes last, when the map's parent and visibility are settled.
void pelk_automap_controller::toggle_to(int value, bool place_first) {
  KxConfig& c = config_;
  c.set_automap_display(value);
  host_.set_menu_check(KX_MENU_AUTOMAP, c.get_automap_display() != 0);
  enable_map_menus();
  if (place_first) place();
  show();
  host_.layout_windows();
  if (place_first) host_.refresh_frame();
}

void pelk_automap_controller::toggle() { automap_toggle(config_.get_automap_display() ? 0 : 1); }

// The display may not accept the scale asked for, so the setting is read back from it rather than
// copied from the argument. map_bigger() and map_smaller() do the same after their step.
void pelk_automap_controller::set_map_scale(int scale) {
  if (!automap_display_) return;
  automap_display_->set_map_size(scale);
  config_.set_automap_size(automap_display_->scale());
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_automap_controller::map_bigger() {
  if (!automap_display_) return;
  automap_display_->increase_map_size();
  config_.set_automap_size(automap_display_->scale());
  host_.layout_windows();
  host_.refresh_frame();
}

void pelk_automap_controller::map_smaller() {
  if (!automap_display_) return;
  automap_display_->decrease_map_size();
  config_.set_automap_size(automap_display_->scale());
  host_.layout_windows();
  host_.refresh_frame();
}

// Unlike set_map_scale() this neither lays out nor repaints; the caller does that if needed. The
// setting is written only when the display settled on another scale: if 15 is asked for and kept,
// nothing is stored.
void pelk_automap_controller::set_automap_size(int size) {
  if (!automap_display_) return;
  automap_display_->set_map_size(size);
  if (config_.get_automap_size() != automap_display_->scale())
    config_.set_automap_size(automap_display_->scale());
}

bool pelk_automap_controller::on_map_menu(int id) {
  KxConfig& c = config_;
  switch (id) {
    case KX_MENU_AUTOMAP: toggle(); return true;
    case KX_MENU_DOCKED_MAP:
      // Choosing the docking item while the map is off also turns it on, so the change can be
      // seen. With the map off and docked, it is first shown docked, then docking flips to 0 and
      // place() moves it into its window.
      if (!c.get_automap_display()) automap_toggle(1);
      c.set_automap_docked(c.get_automap_docked() ? 0 : 1);
      host_.set_menu_check(KX_MENU_DOCKED_MAP, c.get_automap_docked() != 0);
      place();
      host_.layout_windows();
      host_.refresh_frame();
      return true;
    case KX_MENU_BIG_MAP: set_map_scale(big_map_scale); return true;
    case KX_MENU_MEDIUM_MAP: set_map_scale(medium_map_scale); return true;
    case KX_MENU_SMALL_MAP: set_map_scale(small_map_scale); return true;
    case KX_MENU_MAP_BIGGER: map_bigger(); return true;
    case KX_MENU_MAP_SMALLER: map_smaller(); return true;
    default: return false;
  }
}
