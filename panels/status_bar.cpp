/*
 * Connects the window-free sky and status bar cores to real windows: new data goes to a core, and
 * a repaint is requested when something shown has changed. The sky bar is a child of the status
 * bar, which places it from its own computed layout. One sky record feeds both, its time text
 * going to the status core and its state to the sky bar.
 */
#include "panels/status_bar.h"

#include <wx/tooltip.h>

#include "panels/images.h"
#include "panels/status_font.h"
#include "support/random.h"

// ---- pelk_sky_bar ----

pelk_sky_bar::pelk_sky_bar(wxWindow* parent)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           "sky bar") {
  // Generated once per bar, so the stars keep their pattern from one repaint to the next.
  sky_.generate_stars(random_below, random_unit);
  SetToolTip("The current view of the sky is displayed here.");
}

void pelk_sky_bar::set_state(const pelk_sky_state& state) {
  if (!sky_.set_state(state)) return;
  SetToolTip(sky_.tooltip());
  request_repaint_once();
}

wxString pelk_sky_bar::current_tooltip() const {
  const wxToolTip* tip = GetToolTip();
  return tip ? tip->GetTip() : wxString();
}

void pelk_sky_bar::resize_internal(bool) { request_repaint(); }

void pelk_sky_bar::repaint_internal(pelk_bitmap& back_buffer) { sky_.paint(back_buffer); }

// ---- pelk_status_bar ----

pelk_status_bar::pelk_status_bar(wxWindow* parent)
    : pelk_status_display_base(parent, "main status bar") {
  border_flags_ = 15;
  // Must exist before reset_display below, which uses sky_ unchecked. As a child window it is
  // deleted by the toolkit.
  sky_ = new pelk_sky_bar(this);
  Bind(wxEVT_MOTION, &pelk_status_bar::on_motion, this);
  Bind(wxEVT_LEFT_DOWN, &pelk_status_bar::on_left_down, this);
  reset_display();
}

void pelk_status_bar::reset_display() {
  core_.reset();
  Hide();
  sky_->Show(sky_enabled_ != 0);
  request_repaint();
}

void pelk_status_bar::show_sky(bool shown) {
  if (sky_->IsShown() != shown) sky_->Show(shown);
}

void pelk_status_bar::update_ping(int64_t ms) {
  // Read before the update, so that a ping which changes neither figure costs no repaint.
  const int count = core_.ping_count(), average = core_.ping_average();
  core_.update_ping(ms);
  if (core_.ping_count() != count || core_.ping_average() != average) request_repaint_once();
}

void pelk_status_bar::update_sky_display(const char* payload) {
  const pelk_sky_record r = pelk_status_bar_core::parse_sky(payload);
  // A malformed record leaves both the time and the sky as they were.
  if (!r.valid) return;
  if (core_.set_time(r.time_text)) request_repaint_once();
  sky_->set_state(r.state);
}

void pelk_status_bar::set_icons(const char* payload) {
  if (core_.set_icons(payload)) request_repaint_once();
}

void pelk_status_bar::set_follow_handlers(std::function<bool()> following,
                                          std::function<void()> follow) {
  following_ = std::move(following);
  follow_ = std::move(follow);
}

void pelk_status_bar::following_changed() {
  // lock_shown_ is what the last repaint drew, so a call that changes nothing visible is ignored.
  if (lock_shown_ != !following()) request_repaint();
}

wxString pelk_status_bar::current_tooltip() const {
  const wxToolTip* tip = GetToolTip();
  return tip ? tip->GetTip() : wxString();
}

void pelk_status_bar::resize_internal(bool) {
  const wxSize size = GetClientSize();
  // The layout must be computed before the sky bar's rectangle is read from it.
  core_.compute_layout(size.GetWidth(), size.GetHeight(), status_panel_font());
  const pelk_status_bar_layout& l = core_.layout();
  sky_->set_dimensions(l.sky_x, l.sky_y, l.sky_width, l.sky_height);
  request_repaint();
}

void pelk_status_bar::repaint_internal(pelk_bitmap& back_buffer) {
  const pelk_bitmap* icons[pelk_status_bar_core::icon_count];
  for (int i = 0; i < pelk_status_bar_core::icon_count; i++) icons[i] = &pelk_state_icon_image(i);
  // Recorded while painting, so following_changed compares against what is really on screen.
  lock_shown_ = !following();
  core_.paint(back_buffer, status_panel_font(), !lock_shown_, pelk_lock_image(), icons,
              border_flags_, flash_);
}

void pelk_status_bar::on_motion(wxMouseEvent& event) {
  show_tooltip(core_.tooltip_at(event.GetX(), following()));
  event.Skip();
}

void pelk_status_bar::on_left_down(wxMouseEvent& event) {
  // A click counts when the core places it on the lock and a handler is set. The repaint comes
  // after follow_, so it draws the new state.
  if (core_.on_lock(event.GetX(), following()) && follow_) {
    follow_();
    request_repaint();
  }
  event.Skip();
}
