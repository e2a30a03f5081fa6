/*
 * Drives three groups of push buttons: function keys whose text arrives in tagged records, hint
 * buttons that come and go with such records, and direction buttons lit from an exits value. A
 * group creates its buttons as children of the parent window it was given, not of itself, so
 * position, visibility and settings must be passed on to them one by one. A function key splits
 * its text into two lines for its current width, renders one picture per button state from them,
 * and on a click sends its own name to the host. Hint and direction buttons instead carry a label
 * and a command and report through the command handler handed to them. Hint buttons are laid out
 * again after a change, because the set of enabled ones decides both their places and which are
 * shown.
 */
#include "panels/button_bars.h"

#include <wx/tooltip.h>

#include <cstdio>

#include "panels/bar_art.h"
#include "panels/bar_host.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "support/debug_log.h"

namespace {
// Stands in for a font pointer that is still null, so callers can always pass a reference. The
// blank set is static, built on first use and kept until exit, so the returned reference stays
// valid after the call.
const pelk_glyph_set& font_or_blank(const pelk_glyph_set* font) {
  static const pelk_glyph_set blank;
  return font ? *font : blank;
}
}  // namespace

// ---- pelk_fkey_button ----

pelk_fkey_button::pelk_fkey_button(wxWindow* parent, int number, pelk_panel_host& host)
    : pelk_image_button(parent, wxID_ANY), host_(host), number_(number) {
  // Two digits with a leading zero: number 3 gives "f03", number 12 gives "f12". This name is both
  // what a click sends and what the tooltip shows in brackets.
  snprintf(name_, sizeof name_, "f%02d", number);
  Bind(wxEVT_BUTTON, &pelk_fkey_button::on_click, this);
  rebuild_images();
}

// The result depends on the text and on the button's width, so it must run again after either
// changes and before rebuild_images(), which draws from lines_.
void pelk_fkey_button::split() {
  lines_ = pelk_split_fkey_text(font_or_blank(pelk_button_font), text_.c_str(),
                                back_buffer().GetWidth());
}

// Null counts as empty text. Text beyond pelk_button_text_max bytes is dropped before the split,
// so the lines and the tooltip both work from the shortened string.
void pelk_fkey_button::set_text(const char* text) {
  text_.assign(text ? text : "");
  if (text_.size() > size_t(pelk_button_text_max)) text_.resize(pelk_button_text_max);
  split();
  rebuild_images();
}

// The flag is drawn into the pictures, so changing it means rendering them again. on_click() does
// not test it.
void pelk_fkey_button::set_active(bool active) {
  active_ = active ? 1 : 0;
  rebuild_images();
}

void pelk_fkey_button::rebuild_images() {
  pelk_bitmap images[PELK_IMAGE_COUNT];
  // The size is given in pixels and the scale separately: a back buffer 120 device pixels wide at
  // scale 2 passes width 60 and scale 2.
  render_fkey_images(active_button_theme(), font_or_blank(pelk_small_font),
                     font_or_blank(pelk_button_font), number_, lines_.line1.c_str(),
                     lines_.line2.c_str(), active_ != 0, back_buffer().GetWidth(),
                     back_buffer().GetHeight(), images, back_buffer().scale());
  // Copying a bitmap duplicates its pixels, so the finished pictures are moved out of the local
  // array instead.
  image_up_ = std::move(images[PELK_IMAGE_UP]);
  image_up_hover_ = std::move(images[PELK_IMAGE_UP_HOVER]);
  image_down_ = std::move(images[PELK_IMAGE_DOWN]);
  image_down_hover_ = std::move(images[PELK_IMAGE_DOWN_HOVER]);
  image_disabled_ = std::move(images[PELK_IMAGE_DISABLED]);
  has_up_hover_ = has_down_hover_ = 1;
  update_tooltip();
  request_repaint();
}

void pelk_fkey_button::update_tooltip() {
  // Cut when the two lines hold fewer visible characters than the text.
  auto visible = [](const std::string& t) {
    size_t n = 0;
    // Spaces and control characters are left out, so a space lost at the line break does not look
    // like cut text. The unsigned type makes bytes from 0x80 up count as visible; as negative
    // values they would not.
    for (unsigned char c : t) n += c > ' ' ? 1 : 0;
    return n;
  };
  // For "cast fire" the text has 8 visible characters: lines "cast" and "fire" give 4 + 4 = 8, so
  // no tooltip, while "cast" and "fir" give 7 and the full text is offered.
  const bool cut = visible(lines_.line1) + visible(lines_.line2) < visible(text_);
  if (cut && host_.panel_button_tooltips()) {
    const wxString tip = wxString::FromAscii(text_.c_str()) + " (" + name_ + ")";
    // Setting the tip only when it differs leaves an existing tooltip alone through the many
    // rebuilds that do not change it.
    if (!GetToolTip() || GetToolTipText() != tip) SetToolTip(tip);
  } else if (GetToolTip()) {
    UnsetToolTip();
  }
}

// With the size unchanged the pictures still fit and a repaint is enough. A new size needs the
// split first, since the width decides where the text breaks.
void pelk_fkey_button::resize_internal(bool size_changed) {
  if (!size_changed) {
    request_repaint();
    return;
  }
  split();
  rebuild_images();
}

void pelk_fkey_button::on_click(wxCommandEvent&) {
  // The key's name goes to the server; the macro behind it is the server's.
  if (host_.panel_connected()) host_.panel_command(name_, 0);
  // Done even when not connected, so a click does not leave the keyboard focus on the button.
  host_.panel_return_focus();
}

// ---- pelk_fkey_manager ----

pelk_fkey_manager::pelk_fkey_manager(wxWindow* parent, pelk_panel_host& host)
    : pelk_transparent_window(parent) {
  // Keys are numbered from 1 while the array starts at 0, so key n is buttons_[n - 1].
  for (int i = 0; i < pelk_fkey_count; i++) buttons_[i] = new pelk_fkey_button(parent, i + 1, host);
}

pelk_fkey_button* pelk_fkey_manager::button(int number) const {
  return number >= 1 && number <= pelk_fkey_count ? buttons_[number - 1] : nullptr;
}

void pelk_fkey_manager::setup_button(const char* tag, const char* payload) {
  const pelk_fkey_record r = pelk_parse_fkey_record(tag, payload);
  if (r.kind == PELK_FKEY_IGNORE) return;
  if (r.kind == PELK_FKEY_BOGUS) {
    if (debug_level >= 2)
      debug_log(
          "Warning in pelk_fkey_manager::setup_button(), requested button number %d is bogus.  Ignoring.\n",
          r.number);
    return;
  }
  // The index has no check of its own: it relies on the parser reporting an out-of-range number as
  // PELK_FKEY_BOGUS, which returned above.
  pelk_fkey_button* b = buttons_[r.number - 1];
  b->set_text(r.text.c_str());
  // A record with empty text turns the key inactive, and one with text turns it active.
  b->set_active(!r.text.empty());
}

void pelk_fkey_manager::set_active(bool active) {
  for (pelk_fkey_button* b : buttons_) b->set_active(active);
}

void pelk_fkey_manager::clear_all() {
  for (pelk_fkey_button* b : buttons_) {
    b->set_text("");
    b->set_active(false);
  }
}

void pelk_fkey_manager::set_click_sound(const pelk_click_sound& sound) {
  for (pelk_fkey_button* b : buttons_) b->set_click_sound(sound);
}

void pelk_fkey_manager::apply_visibility(bool shown) {
  for (pelk_fkey_button* b : buttons_) b->Show(shown);
}

void pelk_fkey_manager::layout() {
  for (int i = 0; i < pelk_fkey_count; i++) {
    const pelk_rect r = pelk_fkey_rect(x_, y_, height_, i);
    buttons_[i]->set_dimensions(r.x, r.y, r.width, r.height);
  }
}

void pelk_fkey_manager::rebuild_buttons() {
  for (pelk_fkey_button* b : buttons_) b->rebuild_images();
}

// ---- pelk_hint_buttons ----

pelk_hint_buttons::pelk_hint_buttons(wxWindow* parent) : pelk_transparent_window(parent) {
  for (auto& b : buttons_) {
    b = new pelk_command_button(parent);
    // Starts hidden; layout() shows a button once it is enabled and the bar is visible.
    b->Show(false);
  }
}

void pelk_hint_buttons::set_tooltip_setting(const std::function<bool()>& wanted) {
  for (pelk_command_button* b : buttons_) b->set_tooltip_setting(wanted);
}

pelk_command_button* pelk_hint_buttons::button(int number) const {
  return number >= 1 && number <= pelk_hint_count ? buttons_[number - 1] : nullptr;
}

void pelk_hint_buttons::setup_button(const char* tag, const char* payload) {
  const pelk_hint_record r = pelk_parse_hint_record(tag, payload);
  switch (r.kind) {
    case PELK_HINT_IGNORE: return;
    case PELK_HINT_BOGUS:
      if (debug_level >= 2)
        debug_log(
            "Warning in pelk_hint_buttons::setup_button(), requested button number %d is bogus.  Ignoring.\n",
            r.number);
      return;
    case PELK_HINT_SET:
      buttons_[r.number - 1]->set_label_and_command(r.label.c_str(), r.command.c_str(), true);
      buttons_[r.number - 1]->set_lit(true);
      break;
    case PELK_HINT_CLEAR:
      buttons_[r.number - 1]->clear();
      buttons_[r.number - 1]->set_lit(false);
      break;
  }
  // Must follow the change above, as layout() reads the buttons' states. Ignored and bogus records
  // have returned already and move nothing.
  layout();
}

void pelk_hint_buttons::clear_hints() {
  for (pelk_command_button* b : buttons_) {
    b->clear();
    b->set_lit(false);
  }
  layout();
}

// Fills only the first and the last slot; the slots between keep what they hold, so call
// clear_hints() first for a bar with just these two.
void pelk_hint_buttons::set_offline_hints() {
  buttons_[0]->set_label_and_command("Connect", "connect", true);
  buttons_[0]->set_lit(true);
  buttons_[pelk_hint_count - 1]->set_label_and_command("Quit", "quit", true);
  buttons_[pelk_hint_count - 1]->set_lit(true);
  layout();
}

void pelk_hint_buttons::flash_all() {
  for (pelk_command_button* b : buttons_) b->start_flash();
}

void pelk_hint_buttons::set_click_sound(const pelk_click_sound& sound) {
  for (pelk_command_button* b : buttons_) b->set_click_sound(sound);
}

void pelk_hint_buttons::set_command_handler(const pelk_command_handler& handler) {
  for (pelk_command_button* b : buttons_) b->set_command_handler(handler);
}

void pelk_hint_buttons::layout() {
  // Keeps records that arrive while the bar is hidden from making buttons appear. It also means
  // visible_ must already be true when apply_visibility(true) is called, or nothing is shown.
  if (!visible_) return;
  bool enabled[pelk_hint_count];
  for (int i = 0; i < pelk_hint_count; i++)
    enabled[i] = buttons_[i]->get_state() != pelk_image_button::STATE_DISABLED;
  pelk_rect r[pelk_hint_count];
  // Takes the whole enabled set at once, so one button changing may shift others. Rectangles of
  // disabled buttons are not used.
  pelk_hint_layout(x_, y_, enabled, r);
  for (int i = 0; i < pelk_hint_count; i++) {
    if (enabled[i]) buttons_[i]->set_dimensions(r[i].x, r[i].y, r[i].width, r[i].height);
    if (buttons_[i]->IsShown() != enabled[i]) buttons_[i]->Show(enabled[i]);
  }
}

// Showing goes through layout() rather than Show(true) on every button, so disabled hints stay
// hidden.
void pelk_hint_buttons::apply_visibility(bool shown) {
  if (shown) {
    layout();
    return;
  }
  for (pelk_command_button* b : buttons_) b->Show(false);
}

void pelk_hint_buttons::rebuild_buttons() {
  for (pelk_command_button* b : buttons_) b->rebuild_images();
}

// ---- pelk_direction_buttons ----

pelk_direction_buttons::pelk_direction_buttons(wxWindow* parent) : pelk_transparent_window(parent) {
  for (int i = 0; i < pelk_direction_count; i++) {
    buttons_[i] = new pelk_command_button(parent);
    const pelk_direction_def& d = pelk_direction_defs[i];
    buttons_[i]->set_label_and_command(d.label, d.command, false);
    // The out button is lit here once, and set_exits() passes over it, so it stays lit whatever
    // the exits are.
    buttons_[i]->set_lit(i == pelk_direction_out);
  }
  disable_all();
}

// Takes an index from 0, unlike the function key and hint lookups, which take a number from 1.
pelk_command_button* pelk_direction_buttons::button(int index) const {
  return index >= 0 && index < pelk_direction_count ? buttons_[index] : nullptr;
}

void pelk_direction_buttons::enable_all() {
  for (pelk_command_button* b : buttons_)
    if (b->get_state() == pelk_image_button::STATE_DISABLED) b->set_enabled(true);
}

void pelk_direction_buttons::disable_all() {
  for (pelk_command_button* b : buttons_)
    if (b->get_state() != pelk_image_button::STATE_DISABLED) b->set_enabled(false);
}

void pelk_direction_buttons::set_exits(int exits) {
  for (int i = 0; i < pelk_direction_count; i++) {
    if (i == pelk_direction_out) continue;
    const bool lit = pelk_direction_lit(i, exits);
    // Only buttons whose light changes are touched, so receiving the same exits again does no work
    // on them.
    if (buttons_[i]->is_lit() != lit) buttons_[i]->set_lit(lit);
  }
}

void pelk_direction_buttons::set_click_sound(const pelk_click_sound& sound) {
  for (pelk_command_button* b : buttons_) b->set_click_sound(sound);
}

void pelk_direction_buttons::set_command_handler(const pelk_command_handler& handler) {
  for (pelk_command_button* b : buttons_) b->set_command_handler(handler);
}

void pelk_direction_buttons::layout() {
  for (int i = 0; i < pelk_direction_count; i++) {
    const pelk_rect r = pelk_direction_rect(x_, y_, i);
    buttons_[i]->set_dimensions(r.x, r.y, r.width, r.height);
  }
}

void pelk_direction_buttons::apply_visibility(bool shown) {
  // Placed before being shown, so the buttons do not appear at an old position first.
  if (shown) layout();
  for (pelk_command_button* b : buttons_) b->Show(shown);
}

void pelk_direction_buttons::rebuild_buttons() {
  for (pelk_command_button* b : buttons_) b->rebuild_images();
}
