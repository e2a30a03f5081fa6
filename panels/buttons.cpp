/*
 * Paints buttons from prepared images and turns mouse input into clicks. The base class picks an
 * image by state and hover; the themed button renders those images from its label, font and back
 * buffer size; the command button adds a command line and a tooltip for cut labels. A press goes
 * from on_mouse through fire_click as a wxEVT_BUTTON, which the command button catches itself and
 * hands to its command handler. A handler may destroy the button, so nothing may use the object
 * after that event.
 */
#include "panels/buttons.h"

#include <wx/tooltip.h>

#include <algorithm>
#include <cstring>

#include "panels/drawing.h"
#include "panels/font.h"
#include "panels/glyph_set.h"
#include "panels/themes.h"

namespace {
// Copies at most size - 1 bytes; longer text is cut without complaint.
void copy_cut(char* dest, const char* src, size_t size) {
  // One byte is held back for the terminator, so size must be at least 1; a null src leaves dest
  // empty.
  size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) std::memcpy(dest, src, n);
  dest[n] = 0;
}
}  // namespace

// ---- pelk_image_button ----

wxBEGIN_EVENT_TABLE(pelk_image_button, pelk_embedded_window)
  EVT_MOUSE_EVENTS(pelk_image_button::on_mouse)
wxEND_EVENT_TABLE()

pelk_image_button::pelk_image_button(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size, long style, const wxString& name)
    : pelk_embedded_window(parent, id, pos, size, style, name) {}

void pelk_image_button::set_image_up(const pelk_bitmap& image) {
  image_up_ = image;
  request_repaint();
}

void pelk_image_button::set_image_down(const pelk_bitmap& image) {
  image_down_ = image;
  request_repaint();
}

void pelk_image_button::set_image_disabled(const pelk_bitmap& image) {
  image_disabled_ = image;
  request_repaint();
}

void pelk_image_button::set_image_up_hover(const pelk_bitmap& image) {
  image_up_hover_ = image;
  // Until this flag is set, repaint_internal shows the plain up image under the pointer as well.
  has_up_hover_ = 1;
  request_repaint();
}

void pelk_image_button::set_image_down_hover(const pelk_bitmap& image) {
  image_down_hover_ = image;
  has_down_hover_ = 1;
  request_repaint();
}

void pelk_image_button::set_enabled(bool enabled) {
  hover_ = 0;
  // Enabling also releases a toggled button, since the state goes to up whatever it was before.
  state_ = enabled ? STATE_UP : STATE_DISABLED;
  request_repaint();
}

void pelk_image_button::set_state(int state) {
  state_ = state;
  request_repaint();
}

void pelk_image_button::set_toggle_mode(bool toggle) { toggle_mode_ = toggle ? 1 : 0; }

bool pelk_image_button::Show(bool show) {
  // A button hidden under the pointer may never get its leaving event and would come back with the
  // hover look.
  hover_ = 0;
  return pelk_embedded_window::Show(show);
}

void pelk_image_button::resize_internal(bool) { request_repaint(); }

void pelk_image_button::repaint_internal(pelk_bitmap& back_buffer) {
  // The disabled image is the default, used for any state other than up or down.
  const pelk_bitmap* image = &image_disabled_;
  if (state_ == STATE_UP) image = (hover_ && has_up_hover_) ? &image_up_hover_ : &image_up_;
  else if (state_ == STATE_DOWN)
    image = (hover_ && has_down_hover_) ? &image_down_hover_ : &image_down_;
  // An image smaller than the button would leave stale pixels around it.
  if (image->GetWidth() < back_buffer.GetWidth() || image->GetHeight() < back_buffer.GetHeight())
    back_buffer.Clear(pelk_color(0, 0, 0));
  back_buffer.DrawBitmap(*image, 0, 0);
  if (flash_.running()) {
    // Odd counts draw a white frame and even ones a black frame, so the frame alternates as
    // remaining runs down.
    pelk_color c = (flash_.remaining & 1) ? pelk_color(255, 255, 255) : pelk_color(0, 0, 0);
    draw_frame(back_buffer, c, back_buffer.GetWidth(), back_buffer.GetHeight());
  }
}

int pelk_image_button::animation_callback(int elapsed_ms) {
  flash_.advance(elapsed_ms);
  // Repaints only when the flash reports a change, not on each animation tick.
  if (flash_.take_changed()) request_repaint();
  return flash_.remaining > 0 ? 1 : 0;
}

void pelk_image_button::fire_click() {
  wxCommandEvent event(wxEVT_BUTTON, GetId());
  event.SetEventObject(this);
  // The handler may tear down this button's panel: touch nothing of this
  // object afterwards.
  const pelk_click_sound sound = click_sound_;
  GetEventHandler()->ProcessEvent(event);
  if (sound) sound();
}

void pelk_image_button::on_mouse(wxMouseEvent& event) {
  if (state_ == STATE_DISABLED) return;
  const int old_state = state_, old_hover = hover_;
  bool click = false;
  if (event.Leaving()) {
    hover_ = 0;
    // Dragging off a held plain button releases it; a toggle button keeps its position.
    if (!toggle_mode_) state_ = STATE_UP;
  }
  if (event.Entering()) hover_ = 1;
  // A quick second press arrives as a double click: it is a press all the
  // same.
  if (!toggle_mode_) {
    // A plain button fires on the press, not on the release, and only for the left mouse button.
    if (event.LeftDown() || event.LeftDClick()) {
      state_ = STATE_DOWN;
      click = true;
    } else if (event.LeftUp()) {
      state_ = STATE_UP;
    }
  } else if (event.ButtonDown() || event.ButtonDClick()) {
    // Any mouse button flips a toggle, and each press fires whether it goes down or up.
    state_ = state_ == STATE_DOWN ? STATE_UP : STATE_DOWN;
    click = true;
  }
  if (state_ != old_state || hover_ != old_hover) request_repaint();
  // Kept last because the button may be gone when fire_click returns; state and repaint are
  // settled before it.
  if (click) fire_click();
}

// ---- pelk_button ----

pelk_button::pelk_button(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name)
    : pelk_image_button(parent, id, pos, size, style, name) {}

void pelk_button::set_label(const char* label) {
  copy_cut(label_, label, sizeof(label_));
  // A virtual call: in a pelk_command_button it also refreshes the tooltip.
  rebuild_images();
}

void pelk_button::set_lit(bool lit) {
  lit_ = lit ? 1 : 0;
  images_stale_ = true;
  request_repaint();
}

void pelk_button::repaint_internal(pelk_bitmap& back_buffer) {
  // Must run before the base class paints, which reads the images rebuilt here.
  if (images_stale_) rebuild_images();
  pelk_image_button::repaint_internal(back_buffer);
}

void pelk_button::set_label_font(const pelk_glyph_set* font) {
  // Only the pointer is kept, so the glyph set must outlive its use by this button.
  label_font_ = font;
  rebuild_images();
}

void pelk_button::rebuild_images() {
  images_stale_ = false;
  static const pelk_glyph_set no_glyphs;
  const pelk_glyph_set* font = label_font_ ? label_font_ : pelk_button_font;
  // With neither a label font nor a button font, an empty glyph set stands in so that rendering
  // still has a font to refer to.
  if (!font) font = &no_glyphs;
  pelk_bitmap images[PELK_IMAGE_COUNT];
  const pelk_bitmap& buffer = back_buffer();
  // The images take the back buffer's size and scale, which is why resize_internal rebuilds them
  // when the size changes.
  render_button_images(active_button_theme(), *font, label_, buffer.GetWidth(), buffer.GetHeight(),
                       toggle_mode_ != 0, lit_ != 0, images, buffer.scale());
  image_up_ = std::move(images[PELK_IMAGE_UP]);
  image_up_hover_ = std::move(images[PELK_IMAGE_UP_HOVER]);
  image_down_ = std::move(images[PELK_IMAGE_DOWN]);
  image_down_hover_ = std::move(images[PELK_IMAGE_DOWN_HOVER]);
  image_disabled_ = std::move(images[PELK_IMAGE_DISABLED]);
  has_up_hover_ = 1;
  has_down_hover_ = 1;
  request_repaint();
}

void pelk_button::resize_internal(bool size_changed) {
  if (size_changed) rebuild_images();
  else request_repaint();
}

// ---- pelk_command_button ----

pelk_command_button::pelk_command_button(wxWindow* parent) : pelk_button(parent, wxID_ANY) {
  state_ = STATE_DISABLED;
  // on_click does not skip the event, so a click handled here does not travel on to the parent
  // window.
  Bind(wxEVT_BUTTON, &pelk_command_button::on_click, this);
}

void pelk_command_button::set_label_and_command(const char* label, const char* command,
                                                bool enabled) {
  set_label(label);
  copy_cut(command_, command, sizeof(command_));
  set_enabled(enabled);
  // set_label already refreshed the tooltip, but with the previous command; this second call
  // brings in the new one.
  update_tooltip();
}

void pelk_command_button::set_tooltip_setting(std::function<bool()> wanted) {
  tooltip_wanted_ = std::move(wanted);
  update_tooltip();
}

void pelk_command_button::rebuild_images() {
  pelk_button::rebuild_images();
  update_tooltip();
}

void pelk_command_button::update_tooltip() {
  // The same font choice as in rebuild_images, except that having no font at all means no tooltip.
  const pelk_glyph_set* font = label_font_ ? label_font_ : pelk_button_font;
  const int length = int(strlen(label_));
  // Drawn as rebuild_images draws it: what does not fit the width is cut.
  const bool cut =
      font && length > 0 && fit_chars(*font, label_, back_buffer().GetWidth()) < length;
  // The setting is asked only for a cut label with a command, and afresh on each update, so a
  // changed setting shows at the next update.
  if (cut && *command_ && tooltip_wanted_ && tooltip_wanted_()) {
    const wxString tip = wxString::FromAscii(label_) + " (" + wxString::FromAscii(command_) + ")";
    // An unchanged tip is left alone instead of being set again on each image rebuild.
    if (!GetToolTip() || GetToolTipText() != tip) SetToolTip(tip);
  } else if (GetToolTip()) {
    UnsetToolTip();
  }
}

// The empty label and command also remove any tooltip.
void pelk_command_button::clear() { set_label_and_command("", nullptr, false); }

void pelk_command_button::on_click(wxCommandEvent&) {
  // on_mouse already ignores a disabled button; this also stops a wxEVT_BUTTON that arrives
  // another way.
  if (state_ == STATE_DISABLED) return;
  // Called through a copy: a command that tears down the row must not take
  // the running handler with it.
  const pelk_command_handler handler = command_handler_;
  if (handler) handler(command_);
}
