// The main frame's vitals display, group display and status bar: their
// creation, the records the protocol hands over, the display commands'
// flashes, the settings' show and hide requests, login and disconnect, and
// their rectangles in the layout.
#include <wx/wx.h>

#include "app/core/layout.h"
#include "app/main_display.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "input/input_window.h"
#include "panels/automap_renderer.h"
#include "panels/button_bars.h"
#include "panels/group_display.h"
#include "panels/popup_window.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/status_paint.h"

// Connects the main frame to its status bar, vitals display and group display: it builds them,
// hands them protocol payloads, and sets their switches, visibility and rectangles. The panel
// pointers are the shared state, and nearly every method tests its pointer first, so a call made
// before the panels exist does nothing. Display options are read from the configuration at the
// time of each call instead of being kept here. For the group display, place_group_display chooses
// parent and placement, and apply_status_layout later reads that placement to decide whether the
// frame positions it.
void pelk_mw::create_status_panels() {
  auto focus = [this](wxWindow* w) { transfer_focus_main(w); };
  // Group display first: the main display keeps it as an overlay in the
  // "Embedded" layout. It starts hidden, as the status bar does.
  group_display_ = new pelk_group_display(this);
  group_display_->set_focus_handler(focus);
  pelk_main_display_set_group_overlay(main_window_, group_display_);
  status_display_ = new pelk_status_display(this);
  status_display_->set_focus_handler(focus);
  status_bar_ = new pelk_status_bar(this);
  status_bar_->set_focus_handler(focus);
  status_bar_->set_follow_handlers([this] { return main_following(); }, [this] { main_follow_output(); });
  status_bar_->set_sky_enabled(kx_config().get_sky_bar());
  status_bar_->reset_display();
}

void pelk_mw::place_group_display() {
  if (!group_display_) return;
  // Over the scrollback in the "Embedded" layout, in the left column in
  // the other two.
  const bool embedded = kx_config().get_current_layout() == 0;
  wxWindow* parent = embedded ? pelk_main_display_overlay_parent(main_window_) : this;
  // Reparents only when the parent really changes. If the main display offers no overlay parent,
  // the group display stays under its present one.
  if (parent && group_display_->GetParent() != parent) group_display_->Reparent(parent);
  group_display_->set_placement(embedded ? PELK_GROUP_OVERLAY : PELK_GROUP_COLUMN);
}

// Only a column placement gets its rectangle and visibility from here; in overlay placement the
// group display receives its options and nothing else. A panel the layout did not place keeps its
// earlier rectangle.
void pelk_mw::apply_status_layout(const pelk_layout& l) {
  KxConfig& c = kx_config();
  if (group_display_) {
    group_display_->set_options(c.get_group_status_display(), c.get_group_status_inverted_bars());
    if (group_display_->placement() == PELK_GROUP_COLUMN) {
      if (l.group_placed) {
        group_display_->set_dimensions(l.group.x, l.group.y, l.group.width, l.group.height);
        group_display_->request_repaint();
      }
      // An empty group is hidden even when the layout reserved room for it: group_placed true with
      // is_empty() true gives shown false. Show() is called only when that differs from the
      // present state.
      const bool shown = l.group_placed && !group_display_->is_empty();
      if (group_display_->IsShown() != shown) group_display_->Show(shown);
    }
  }
  if (status_bar_ && l.status_bar_placed) {
    status_bar_->set_dimensions(l.status_bar.x, l.status_bar.y, l.status_bar.width, l.status_bar.height);
    status_bar_->request_repaint();
  }
  if (status_display_) {
    status_display_->set_border_flags(PELK_BORDER_TOP | PELK_BORDER_RIGHT | PELK_BORDER_BOTTOM | PELK_BORDER_LEFT);
    // These switches come from the computed layout, not from the configuration as in
    // login_status_panels, so the bars agree with the rectangle given below.
    status_display_->set_switches(l.show_vitals, l.show_experience, l.show_enemy);
    if (l.vitals_placed) {
      status_display_->set_dimensions(l.vitals.x, l.vitals.y, l.vitals.width, l.vitals.height);
      status_display_->request_repaint();
    }
  }
}

void pelk_mw::login_status_panels() {
  KxConfig& c = kx_config();
  if (status_bar_) {
    status_bar_->set_sky_enabled(c.get_sky_bar());
    status_bar_->Show(c.get_status_bar() != 0);
    status_bar_->show_sky(c.get_sky_bar() != 0);
  }
  if (status_display_) {
    status_display_->set_switches(c.get_hpbar_enable(), c.get_exp_display(), c.get_enemy_hpbar_enable());
    // One enabled bar is enough to show the whole display: hp 0, experience 0, enemy 1 shows it,
    // and it is hidden only when all three are 0.
    status_display_->Show(c.get_hpbar_enable() || c.get_exp_display() || c.get_enemy_hpbar_enable());
  }
}

void pelk_mw::reset_status_panels() {
  if (status_bar_) {
    // The sky setting is read again before the reset, the same order as at creation, so that
    // reset_display runs with the current choice.
    status_bar_->set_sky_enabled(kx_config().get_sky_bar());
    status_bar_->reset_display();
  }
  if (status_display_) status_display_->reset_display();
  if (group_display_) group_display_->reset_display();
}

void pelk_mw::redraw_status_panels() {
  if (status_display_) status_display_->redraw();
  if (status_bar_) status_bar_->redraw();
  if (group_display_) group_display_->redraw();
}

// Works by handing over the current options again; it makes no separate repaint call.
void pelk_mw::repaint_group_display() {
  if (!group_display_) return;
  KxConfig& c = kx_config();
  group_display_->set_options(c.get_group_status_display(), c.get_group_status_inverted_bars());
}

// --- records --------------------------------------------------------------------

void pelk_mw::show_ping(int64_t milliseconds) {
  if (status_bar_) status_bar_->update_ping(milliseconds);
}

void pelk_mw::update_vitals(const char* payload) {
  if (status_display_) status_display_->update_vitals(payload);
}

void pelk_mw::update_enemy(const char* payload) {
  if (!status_display_) return;
  KxConfig& c = kx_config();
  // The order here is enemy, hp, experience, while set_switches takes hp, experience, enemy. Keep
  // the two apart when changing either call.
  status_display_->update_enemy(payload, c.get_enemy_hpbar_enable(), c.get_hpbar_enable(), c.get_exp_display());
}

void pelk_mw::update_experience(const char* payload) {
  if (status_display_) status_display_->update_experience(payload, kx_config().get_exp_display());
}

void pelk_mw::update_group(const char* payload) {
  if (!group_display_) return;
  KxConfig& c = kx_config();
  // Options go in before the payload, so the new group data is processed under the current
  // settings.
  group_display_->set_options(c.get_group_status_display(), c.get_group_status_inverted_bars());
  // The frame takes a new height at its next layout.
  group_display_->update_group(payload, c.get_group_status_display(), c.get_current_layout() == 2);
}

void pelk_mw::update_sky(const char* payload) {
  if (status_bar_) status_bar_->update_sky_display(payload);
}

void pelk_mw::set_icons(const char* payload) {
  if (status_bar_) status_bar_->set_icons(payload);
}

void pelk_mw::start_flash(pelk_flash_target which) {
  switch (which) {
    case PELK_FLASH_VITALS:
      if (status_display_) status_display_->start_flash();
      break;
    case PELK_FLASH_MAIN_DISPLAY: pelk_main_display_flash_frame(main_window_); break;
    case PELK_FLASH_INPUT_WINDOW: input_->start_flash_frame(); break;
    case PELK_FLASH_HINT_BUTTONS:
      if (hint_buttons_) hint_buttons_->flash_all();
      break;
    case PELK_FLASH_POPUP_BUTTONS:
      if (popup_manager_) popup_manager_->flash_buttons();
      break;
    case PELK_FLASH_AUTOMAP:
      if (automap_display_) automap_display_->start_flash();
      break;
  }
}

// --- settings ---------------------------------------------------------------------

void pelk_mw::show_status_bar(bool shown) {
  if (status_bar_) status_bar_->Show(shown);
}

void pelk_mw::show_sky_bar(bool shown) {
  if (!status_bar_) return;
  status_bar_->set_sky_enabled(shown);
  status_bar_->show_sky(shown);
}

// Changes which bars are drawn but not whether the display is shown; show_vitals_display does that
// separately.
void pelk_mw::set_vitals_bars(bool hp, bool exp, bool enemy) {
  if (status_display_) status_display_->set_switches(hp, exp, enemy);
}

void pelk_mw::show_vitals_display(bool shown) {
  if (status_display_) status_display_->Show(shown);
}

// Lasts only until the next layout in column placement: apply_status_layout shows the display
// again if it is placed and the group is not empty.
void pelk_mw::hide_group_display() {
  if (group_display_) group_display_->Hide();
}
