/*
 * Connects the vitals data to a window: records go into vitals_, whose return values decide
 * whether to repaint, and painting later reads that state back. The base class adds the flashing
 * border, focus forwarding and tooltip caching that its panels share. A resize recomputes the
 * layout that both painting and the mouse hit test depend on.
 */
#include "panels/status_display.h"

#include <wx/tooltip.h>

#include "panels/font.h"
#include "panels/status_font.h"

// ---- pelk_status_display_base ----

pelk_status_display_base::pelk_status_display_base(wxWindow* parent, const wxString& name)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           name) {
  Bind(wxEVT_SET_FOCUS, &pelk_status_display_base::on_focus, this);
}

void pelk_status_display_base::set_border_flags(int flags) {
  if (flags == border_flags_) return;
  border_flags_ = flags;
  request_repaint();
}

int pelk_status_display_base::animation_callback(int elapsed_ms) {
  flash_.advance(elapsed_ms);
  // Asked after advance(), so a toggle in this step is painted without waiting for the next one.
  // The return value is 1 while the flash still runs.
  if (flash_.take_changed()) request_repaint();
  return flash_.running() ? 1 : 0;
}

void pelk_status_display_base::show_tooltip(const char* text) {
  // Compares pointers, not characters, and keeps the pointer. Pass strings that outlive the panel,
  // such as literals; a buffer rewritten in place would look unchanged.
  if (text == tooltip_) return;
  tooltip_ = text;
  if (text) SetToolTip(wxString::FromUTF8(text));
  else UnsetToolTip();
}

void pelk_status_display_base::on_focus(wxFocusEvent& event) {
  // With a handler set, the event is consumed here; otherwise Skip() leaves it to the default
  // handling.
  if (focus_handler_) focus_handler_(this);
  else event.Skip();
}

// ---- pelk_status_display ----

pelk_status_display::pelk_status_display(wxWindow* parent)
    : pelk_status_display_base(parent, "main status display") {
  Bind(wxEVT_MOTION, &pelk_status_display::on_motion, this);
  reset_display();
}

void pelk_status_display::reset_display() {
  vitals_.reset();
  Hide();
  request_repaint();
}

void pelk_status_display::update_vitals(const char* payload) {
  // The record is stored even while the vitals are switched off; only the repaint is left out.
  if (vitals_.update_vitals(payload) && vitals_.show_vitals()) request_repaint_once();
}

void pelk_status_display::update_enemy(const char* payload, int enemy_hpbar_enable,
                                       int hpbar_enable, int exp_display) {
  // Taken before the update, which can itself change whether the enemy group is shown; such a
  // change needs redraw() rather than a plain repaint.
  const int shown_before = vitals_.show_enemy();
  const pelk_enemy_update u =
      vitals_.update_enemy(payload, enemy_hpbar_enable, hpbar_enable, exp_display);
  if (vitals_.show_enemy() != shown_before) redraw();
  else if (u.repaint) request_repaint_once();
  // A negative show_window leaves the visibility alone, 1 shows the window and any other value
  // hides it.
  if (u.show_window >= 0 && IsShown() != (u.show_window == 1)) Show(u.show_window == 1);
}

void pelk_status_display::update_experience(const char* payload, int exp_display) {
  if (vitals_.update_experience(payload, exp_display)) request_repaint_once();
}

void pelk_status_display::set_switches(int show_vitals, int show_experience, int show_enemy) {
  // Compared as on or off, so a switch going from 1 to 2 counts as unchanged.
  if ((show_vitals != 0) == (vitals_.show_vitals() != 0) &&
      (show_experience != 0) == (vitals_.show_experience() != 0) &&
      (show_enemy != 0) == (vitals_.show_enemy() != 0))
    return;
  vitals_.set_switches(show_vitals, show_experience, show_enemy);
  redraw();
}

wxString pelk_status_display::current_tooltip() const {
  const wxToolTip* tip = GetToolTip();
  return tip ? tip->GetTip() : wxString();
}

void pelk_status_display::resize_internal(bool) {
  const wxSize size = GetClientSize();
  vitals_.compute_layout(size.GetWidth(), size.GetHeight(), status_panel_font());
  request_repaint();
}

void pelk_status_display::repaint_internal(pelk_bitmap& back_buffer) {
  vitals_.paint(back_buffer, status_panel_font(), border_flags_, flash_);
}

void pelk_status_display::on_motion(wxMouseEvent& event) {
  show_tooltip(pelk_vitals::tooltip(vitals_.bar_at(event.GetX(), event.GetY())));
  event.Skip();
}
