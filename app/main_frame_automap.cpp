// The main frame's automap: creating it with its own frame, its tags,
// placing it docked (an overlay of the main display in layout mode 0, a
// child of the frame in modes 1 and 2) or in the "Vornhold Map" window,
// the automap toggle, the map-size menu items and the size shortcuts.
#include <wx/wx.h>

#include <algorithm>

#include "app/core/layout.h"
#include "app/main_display.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "panels/automap_renderer.h"
#include "panels/font.h"
#include "protocol/game_session.h"

namespace {

// Menu presets for set_map_scale. They are requests: the scale the display settles on is read back
// and stored.
constexpr int big_map_scale = 15;
constexpr int medium_map_scale = 11;
constexpr int small_map_scale = 7;

// Turns the map's callbacks into calls on the frame. A word from the map goes through
// process_command_line with echo 1, like other command input. Closing the map window counts as
// switching the map off, so the stored setting, the menu check and the layout follow. The frame
// pointer is not owned and must outlive the host.
class frame_automap_host : public pelk_automap_host {
 public:
  explicit frame_automap_host(pelk_mw* frame) : frame_(frame) {}
  bool automap_connected() override { return frame_->input_connected(); }
  void automap_command(const char* word) override { frame_->process_command_line(word, 1); }
  void automap_focus(wxWindow* window) override { frame_->transfer_focus_main(window); }
  void automap_frame_closed() override { frame_->automap_toggle(0); }

 private:
  pelk_mw* frame_;
};

}  // namespace

// The host comes first because both windows are given its raw pointer. The display starts as a
// child of the frame; place_automap later moves it to the parent that the settings ask for.
void pelk_mw::create_automap() {
  automap_host_ = std::make_unique<frame_automap_host>(this);
  automap_frame_ = new pelk_automap_frame(this, automap_host_.get());
  automap_display_ = new pelk_automap_display(this, automap_host_.get(), kx_config().get_automap_size());
  automap_display_->set_fonts(pelk_main_font, pelk_button_font);
  // The stored size may be beyond what the map draws; keep the one in use.
  kx_config().set_automap_size(automap_display_->scale());
  pelk_main_display_set_automap_overlay(windows_.main_display, automap_display_);

  pelk_tag_dispatcher& tags = session_->dispatcher();
  // The tag handlers use automap_display_ without a null check, so they rely on the display
  // existing whenever a tag is dispatched.
  tags.register_tag("map", [this](const char*, const char* data, int length) {
    automap_display_->display_map(data, length);
  });
  tags.register_tag("walkfail", [this](const char*, const char* data, int) { automap_display_->walk_failed(data); });
  tags.register_tag("areaname", [this](const char*, const char* data, int) { automap_display_->set_area_name(data); });
}

void pelk_mw::set_automap_combat(int on) {
  if (automap_display_) automap_display_->set_combat(on);
}

void pelk_mw::destroy_automap() {
  // The main display has to drop its overlay pointer before the window behind it is destroyed.
  pelk_main_display_set_automap_overlay(windows_.main_display, nullptr);
  // The display (with its renderer) goes now, while the host it calls
  // still exists; the map window, a plain child frame, goes with the frame.
  if (automap_display_) automap_display_->Destroy();
  // Null makes the guards in the placement and size methods return early from here on.
  automap_display_ = nullptr;
}

// --- placement ------------------------------------------------------------------------

void pelk_mw::place_automap() {
  if (!automap_display_) return;
  const KxConfig& c = kx_config();
  automap_display_->Show(c.get_automap_display() != 0);
  if (c.get_automap_docked()) {
    wxWindow* parent = c.get_current_layout() == 0 ? pelk_main_display_overlay_parent(windows_.main_display) : this;
    // Without an overlay parent the display stays where it is; reparenting to the same parent is
    // skipped.
    if (parent && automap_display_->GetParent() != parent) automap_display_->Reparent(parent);
    automap_frame_->Hide();
    return;
  }
  if (automap_display_->GetParent() != automap_frame_) automap_display_->Reparent(automap_frame_);
  const wxSize size = automap_display_->preferred_size();
  // At least one pixel each way, because the map window's client size is taken from this result in
  // the next step.
  automap_display_->set_dimensions(0, 0, std::max(1, size.GetWidth()), std::max(1, size.GetHeight()));
  automap_frame_->SetClientSize(automap_display_->GetSize());
  automap_frame_->Show(c.get_automap_display() != 0);
  automap_frame_->Refresh(false);
}

void pelk_mw::show_automap() {
  if (!automap_display_) return;
  const KxConfig& c = kx_config();
  if (c.get_automap_display()) {
    // An undocked display is a child of the map window, so showing the display alone would leave
    // it invisible.
    if (!c.get_automap_docked()) automap_frame_->Show();
    automap_display_->Show();
  } else {
    automap_frame_->Hide();
    automap_display_->Hide();
  }
  // The title follows the connection ("  Map  " offline).
  automap_display_->request_repaint();
}

// Both flags are ignored. Placement runs first so that the right parent is in place before
// visibility is applied.
void pelk_mw::show_automap(bool, bool) {
  place_automap();
  show_automap();
}

// The size is the map's own preferred one; the layout supplies only the position. A docked map
// that the layout did not place keeps its previous rectangle.
void pelk_mw::apply_automap_layout(const pelk_layout& l) {
  if (!automap_display_) return;
  const KxConfig& c = kx_config();
  const wxSize size = automap_display_->preferred_size();
  if (!c.get_automap_docked()) {
    automap_frame_->SetClientSize(size);
    automap_display_->set_dimensions(0, 0, size.GetWidth(), size.GetHeight());
  } else if (l.automap_placed) {
    automap_display_->set_dimensions(l.automap_x, l.automap_y, size.GetWidth(), size.GetHeight());
  }
}

// --- the toggle, menus and sizes ------------------------------------------------------------

void pelk_mw::enable_map_menus() {
  const bool on = kx_config().get_automap_display() != 0;
  // Relies on the size items having consecutive ids from KX_MENU_BIG_MAP to KX_MENU_MAP_SMALLER;
  // an id inserted between them would be switched too.
  for (int id = KX_MENU_BIG_MAP; id <= KX_MENU_MAP_SMALLER; ++id) enable_menu(id, on);
}

// The setting is stored first because the later steps read it back. With value 0 the check mark
// goes, the size items are disabled, both map windows are hidden and the layout is redone.
void pelk_mw::automap_toggle(int value) {
  KxConfig& c = kx_config();
  c.set_automap_display(value);
  set_menu_check(KX_MENU_AUTOMAP, c.get_automap_display() != 0);
  enable_map_menus();
  show_automap();
  layout_windows();
}

void pelk_mw::toggle_automap() { automap_toggle(kx_config().get_automap_display() ? 0 : 1); }

void pelk_mw::set_map_scale(int scale) {
  if (!automap_display_) return;
  automap_display_->set_map_size(scale);
  kx_config().set_automap_size(automap_display_->scale());
  layout_windows();
  Refresh(false);
}

void pelk_mw::map_bigger() {
  if (!automap_display_) return;
  automap_display_->increase_map_size();
  kx_config().set_automap_size(automap_display_->scale());
  layout_windows();
  Refresh(false);
}

void pelk_mw::map_smaller() {
  if (!automap_display_) return;
  automap_display_->decrease_map_size();
  kx_config().set_automap_size(automap_display_->scale());
  layout_windows();
  Refresh(false);
}

// Unlike set_map_scale, this does not redo the layout. The setting is written only if the display
// settled on another scale: if 40 were stored and the display chose 20, 20 is written, and a
// repeat call with 20 writes nothing.
void pelk_mw::set_automap_size(int size) {
  if (!automap_display_) return;
  automap_display_->set_map_size(size);
  if (kx_config().get_automap_size() != automap_display_->scale())
    kx_config().set_automap_size(automap_display_->scale());
}

// Returns true when the id belonged to the map, false to leave it to the caller.
bool pelk_mw::on_map_menu(int id) {
  KxConfig& c = kx_config();
  switch (id) {
    case KX_MENU_AUTOMAP: toggle_automap(); return true;
    case KX_MENU_DOCKED_MAP:
      // Changing the docking also brings up a hidden map: hidden and docked becomes visible in its
      // own window. The flag is flipped before place_automap, which reads it to choose the parent.
      if (!c.get_automap_display()) automap_toggle(1);
      c.set_automap_docked(c.get_automap_docked() ? 0 : 1);
      set_menu_check(KX_MENU_DOCKED_MAP, c.get_automap_docked() != 0);
      place_automap();
      layout_windows();
      Refresh(false);
      return true;
    case KX_MENU_BIG_MAP: set_map_scale(big_map_scale); return true;
    case KX_MENU_MEDIUM_MAP: set_map_scale(medium_map_scale); return true;
    case KX_MENU_SMALL_MAP: set_map_scale(small_map_scale); return true;
    case KX_MENU_MAP_BIGGER: map_bigger(); return true;
    case KX_MENU_MAP_SMALLER: map_smaller(); return true;
    default: return false;
  }
}
