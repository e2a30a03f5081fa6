// The main frame's vitals display, group display and status bar: their
// creation, the records the protocol hands over, the settings' show and hide
// requests, login and disconnect, and their rectangles in the layout.
#include "app/status_panels.h"

#include <wx/wx.h>

#include "app/core/layout_input.h"
#include "app/display_target.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "app/main_frame.h"
#include "config/kx_config.h"
#include "panels/group_display.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/status_paint.h"

// No window exists until create() runs. Every method that touches a panel tests its pointer first,
// so calls that come earlier have no effect.
pelk_status_panels::pelk_status_panels(wxWindow& frame, KxConfig& config, pelk_frame_host& host,
                                       const pelk_frame_windows& windows,
                                       pelk_display_target& main_target)
    : frame_(frame), config_(config), host_(host), windows_(windows), main_target_(main_target) {}

// The panels are plain pointers that are never deleted here: wxWidgets destroys child windows
// along with their parent. The main display must already be in the window table, because the group
// display is handed to it.
void pelk_status_panels::create() {
  // The handlers capture this, so the object has to stay alive for as long as the panels can call
  // them.
  auto focus = [this](wxWindow* w) { host_.transfer_focus_main(w); };
  // Group display first: the main display keeps it as an overlay in the
  // "Embedded" layout. It starts hidden, as the status bar does.
  group_display_ = new pelk_group_display(&frame_);
  group_display_->set_focus_handler(focus);
  pelk_main_display_set_group_overlay(windows_.main_display, group_display_);
  status_display_ = new pelk_status_display(&frame_);
  status_display_->set_focus_handler(focus);
  status_bar_ = new pelk_status_bar(&frame_);
  status_bar_->set_focus_handler(focus);
  // The first handler tells the bar whether the main display follows new output, the second makes
  // it do so. The bar thus needs to know nothing of the display target.
  status_bar_->set_follow_handlers([this] { return main_target_.following(); },
                                   [this] { main_target_.follow_output(); });
  // The sky setting goes in before reset_display(), the order reset() keeps as well.
  status_bar_->set_sky_enabled(config_.get_sky_bar());
  status_bar_->reset_display();
}

// Sets parent and placement only; the rectangle comes later, from apply_layout() in the column or
// from the main display's overlays. Call it whenever the layout setting changes, since the other
// methods go by the stored placement and not by the setting.
void pelk_status_panels::place_group_display() {
  if (!group_display_) return;
  // Over the scrollback in the "Embedded" layout, in the left column in
  // the other two.
  const bool embedded = config_.get_current_layout() == 0;
  wxWindow* parent = embedded ? pelk_main_display_overlay_parent(windows_.main_display) : &frame_;
  // Moved only when the parent really differs, so repeated calls do not disturb the window. If the
  // main display has no overlay parent to offer, the present parent stays.
  if (parent && group_display_->GetParent() != parent) group_display_->Reparent(parent);
  group_display_->set_placement(embedded ? PELK_GROUP_OVERLAY : PELK_GROUP_COLUMN);
}

// Reports which panels exist, not which are visible. Without a group display its height is 0, so
// the layout reserves nothing for it.
void pelk_status_panels::fill_layout_panels(pelk_layout_panels* p) const {
  p->group_display = group_display_ != nullptr;
  p->group_height = group_display_ ? group_display_->preferred_height() : 0;
  p->status_bar = status_bar_ != nullptr;
  p->vitals = status_display_ != nullptr;
}

void pelk_status_panels::apply_layout(const pelk_layout& l) {
  KxConfig& c = config_;
  if (group_display_) {
    group_display_->set_options(c.get_group_status_display(), c.get_group_status_inverted_bars());
    // As an overlay the group display belongs to the main display, which positions it through
    // pelk_main_display_place_overlays(). Applying the frame's rectangle here as well would put it
    // in the wrong coordinates.
    if (group_display_->placement() == PELK_GROUP_COLUMN) {
      if (l.group_placed) {
        group_display_->set_dimensions(l.group.x, l.group.y, l.group.width, l.group.height);
        group_display_->request_repaint();
      }
      // Both conditions are needed: a layout with room for the group still hides it while it is
      // empty. Show() is called only on a change.
      const bool shown = l.group_placed && !group_display_->is_empty();
      if (group_display_->IsShown() != shown) group_display_->Show(shown);
    }
  }
  // A panel that the layout did not place keeps its old rectangle. Neither the status bar nor the
  // vitals display is shown or hidden in this method; login() and the settings calls do that.
  if (status_bar_ && l.status_bar_placed) {
    status_bar_->set_dimensions(l.status_bar.x, l.status_bar.y, l.status_bar.width,
                                l.status_bar.height);
    status_bar_->request_repaint();
  }
  if (status_display_) {
    status_display_->set_border_flags(PELK_BORDER_TOP | PELK_BORDER_RIGHT | PELK_BORDER_BOTTOM |
                                      PELK_BORDER_LEFT);
    // These switches come from the layout's result, while login() takes them straight from the
    // settings.
    status_display_->set_switches(l.show_vitals, l.show_experience, l.show_enemy);
    if (l.vitals_placed) {
      status_display_->set_dimensions(l.vitals.x, l.vitals.y, l.vitals.width, l.vitals.height);
      status_display_->request_repaint();
    }
  }
}

// Brings visibility in line with the settings as they stand now. The group display is left out, as
// its visibility depends on whether it has anything to show.
void pelk_status_panels::login() {
  KxConfig& c = config_;
  if (status_bar_) {
    status_bar_->set_sky_enabled(c.get_sky_bar());
    status_bar_->Show(c.get_status_bar() != 0);
    status_bar_->show_sky(c.get_sky_bar() != 0);
  }
  if (status_display_) {
    status_display_->set_switches(c.get_hpbar_enable(), c.get_exp_display(),
                                  c.get_enemy_hpbar_enable());
    // One bar is enough to show the window: with hit points 0, experience 1 and enemy 0 it appears
    // with the experience part alone.
    status_display_->Show(c.get_hpbar_enable() || c.get_exp_display() ||
                          c.get_enemy_hpbar_enable());
  }
}

// Clears what the panels display but hides neither the status bar nor the vitals window itself.
// The sky setting is read again first, so that the cleared bar starts from its present value.
void pelk_status_panels::reset() {
  if (status_bar_) {
    status_bar_->set_sky_enabled(config_.get_sky_bar());
    status_bar_->reset_display();
  }
  if (status_display_) status_display_->reset_display();
  if (group_display_) group_display_->reset_display();
}

void pelk_status_panels::redraw() {
  if (status_display_) status_display_->redraw();
  if (status_bar_) status_bar_->redraw();
  if (group_display_) group_display_->redraw();
}

// Passes on the options only, with no new record, rectangle or change of visibility.
void pelk_status_panels::repaint_group_display() {
  if (!group_display_) return;
  KxConfig& c = config_;
  group_display_->set_options(c.get_group_status_display(), c.get_group_status_inverted_bars());
}

// --- records --------------------------------------------------------------------

void pelk_status_panels::show_ping(int64_t milliseconds) {
  if (status_bar_) status_bar_->update_ping(milliseconds);
}

// The payload is handed on unread; parsing it is the panel's work.
void pelk_status_panels::update_vitals(const char* payload) {
  if (status_display_) status_display_->update_vitals(payload);
}

void pelk_status_panels::update_enemy(const char* payload) {
  if (!status_display_) return;
  KxConfig& c = config_;
  // The order here is enemy, hit points, experience, unlike set_switches(), which takes hit
  // points, experience, enemy. All are ints or bools, so the compiler would not notice a swap.
  status_display_->update_enemy(payload, c.get_enemy_hpbar_enable(), c.get_hpbar_enable(),
                                c.get_exp_display());
}

void pelk_status_panels::update_experience(const char* payload) {
  if (status_display_) status_display_->update_experience(payload, config_.get_exp_display());
}

// The options are set before the record, so the new contents are measured and drawn by the current
// settings.
void pelk_status_panels::update_group(const char* payload) {
  if (!group_display_) return;
  KxConfig& c = config_;
  group_display_->set_options(c.get_group_status_display(), c.get_group_status_inverted_bars());
  // The frame takes a new height at its next layout; over the scrollback
  // the overlays and the text's wrap follow at once.
  const bool shown = group_display_->IsShown();
  // The update can change visibility as well as height, which is why the old visibility is read
  // before it. The last argument is true only in layout 2.
  const bool resized = group_display_->update_group(payload, c.get_group_status_display(),
                                                    c.get_current_layout() == 2);
  // Only the overlay needs action here. When a first member makes a hidden display appear, shown
  // is false and IsShown() true, so the overlays are placed even if the height did not change.
  if (group_display_->placement() == PELK_GROUP_OVERLAY &&
      (resized || shown != group_display_->IsShown()))
    pelk_main_display_place_overlays(windows_.main_display);
}

void pelk_status_panels::update_sky(const char* payload) {
  if (status_bar_) status_bar_->update_sky_display(payload);
}

void pelk_status_panels::set_icons(const char* payload) {
  if (status_bar_) status_bar_->set_icons(payload);
}

void pelk_status_panels::flash_vitals() {
  if (status_display_) status_display_->start_flash();
}

// --- settings ---------------------------------------------------------------------

void pelk_status_panels::show_status_bar(bool shown) {
  if (status_bar_) status_bar_->Show(shown);
}

// Both calls are needed, as in login(): one sets whether the sky is enabled, the other its
// visibility.
void pelk_status_panels::show_sky_bar(bool shown) {
  if (!status_bar_) return;
  status_bar_->set_sky_enabled(shown);
  status_bar_->show_sky(shown);
}

// Chooses the bars inside the window. The window's own visibility is changed separately, through
// show_vitals_display().
void pelk_status_panels::set_vitals_bars(bool hp, bool exp, bool enemy) {
  if (status_display_) status_display_->set_switches(hp, exp, enemy);
}

void pelk_status_panels::show_vitals_display(bool shown) {
  if (status_display_) status_display_->Show(shown);
}

// Hides it for now only: in the column, the next apply_layout() shows it again if it is placed and
// not empty.
void pelk_status_panels::hide_group_display() {
  if (group_display_) group_display_->Hide();
}
