/*
 * Connects three windows to the map logic held in a pelk_automap_core. The display passes map data
 * to its child renderer, which hands it to the core and requests a repaint; drawing happens later,
 * in repaint_internal(). The display also receives the animation ticks and forwards them, while
 * clicks become direction words for the host. A change of scale goes to the core first, then
 * relayout() fits both windows to the resulting view size.
 */
#include "panels/automap_renderer.h"

#include <algorithm>

#include "audio/mixer.h"
#include "panels/themes.h"
#include "support/random.h"

pelk_automap_frame* pelk_main_automap_frame = nullptr;

// --- renderer ----------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(pelk_automap_renderer, pelk_embedded_window)
  EVT_MOUSE_EVENTS(pelk_automap_renderer::on_mouse)
  EVT_SET_FOCUS(pelk_automap_renderer::on_focus)
wxEND_EVENT_TABLE()

pelk_automap_renderer::pelk_automap_renderer(wxWindow* parent, pelk_automap_host* host, int scale,
                                             const wxString& name)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           name),
      host_(host),
      core_(scale) {
  sync_connected();
}

// The core keeps its own copy of the connection state, so it is refreshed here before a new map, a
// clear, an animation step and a paint. A null host counts as disconnected.
void pelk_automap_renderer::sync_connected() {
  core_.set_connected(host_ && host_->automap_connected());
}

void pelk_automap_renderer::display_map(const char* payload, int length) {
  sync_connected();
  core_.display_map(payload, length);
  request_repaint();
}

void pelk_automap_renderer::walk_failed(const char* payload) {
  // The core decides whether the failed walk counts; on false there is neither sound nor repaint.
  if (!core_.walk_failed(payload)) return;
  pelk_play_wall_bump();
  request_repaint();
}

void pelk_automap_renderer::set_exits(int bits) {
  core_.set_exits(bits);
  // The new exits are stored either way, but only a hovered map is repainted for them at once.
  if (core_.hovered()) request_repaint();
}

void pelk_automap_renderer::clear_map() {
  sync_connected();
  core_.clear_map();
  request_repaint();
}

void pelk_automap_renderer::animate() {
  if (!core_.animating()) return;
  sync_connected();
  if (core_.animation_step(random_below(4))) request_repaint();
}

void pelk_automap_renderer::resize_internal(bool) { request_repaint(); }

void pelk_automap_renderer::repaint_internal(pelk_bitmap& back_buffer) {
  sync_connected();
  // Connection state and device scale must both be in the core before paint_view() draws with
  // them.
  core_.set_device_scale(back_buffer.scale());
  core_.paint_view(back_buffer, label_font_);
}

void pelk_automap_renderer::on_mouse(wxMouseEvent& event) {
  if (event.Leaving()) {
    // Handled ahead of the connection test, so the hover ends even after a disconnect.
    if (core_.mouse_leave()) request_repaint();
    return;
  }
  if (!host_ || !host_->automap_connected()) return;
  const int x = event.GetX(), y = event.GetY();
  if (event.Entering()) {
    if (core_.mouse_enter()) request_repaint();
  } else if (event.Moving() || event.Dragging()) {
    if (core_.mouse_move(x, y)) request_repaint();
  } else if (event.LeftDown() || event.LeftDClick()) {
    // A quick second press arrives as a double click; it walks again.
    if (core_.mouse_move(x, y)) request_repaint();
    // zone_command() gives null where a click has no direction, and then nothing is sent.
    if (const char* word = pelk_automap_core::zone_command(core_.zone_at(x, y)))
      host_->automap_command(word);
  }
}

void pelk_automap_renderer::on_focus(wxFocusEvent& event) {
  if (host_) host_->automap_focus(this);
  event.Skip();
}

// --- display -----------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(pelk_automap_display, pelk_embedded_window)
  EVT_SET_FOCUS(pelk_automap_display::on_focus)
wxEND_EVENT_TABLE()

pelk_automap_display::pelk_automap_display(wxWindow* parent, pelk_automap_host* host, int scale,
                                           const wxString& name)
    : pelk_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE,
                           name),
      host_(host),
      renderer_(new pelk_automap_renderer(this, host, scale, name + " renderer")) {
  // Only the display is registered here; its callback ticks the renderer. The renderer is a child
  // window, so wxWidgets destroys it together with the display.
  add_animation();
  relayout();
}

void pelk_automap_display::set_fonts(const pelk_glyph_set* label_font,
                                     const pelk_glyph_set* title_font) {
  // Both fonts are kept as plain pointers, so they must outlive their use by these windows.
  renderer_->set_label_font(label_font);
  title_font_ = title_font;
  request_repaint();
  renderer_->request_repaint();
}

void pelk_automap_display::set_area_name(const char* name) {
  area_name_.assign(name ? name : "");
  if (area_name_.size() > max_area_name) area_name_.resize(max_area_name);
  request_repaint();
}

void pelk_automap_display::set_combat(int on) {
  combat_ = on ? 1 : 0;
  request_repaint();
}

void pelk_automap_display::set_map_size(int n) {
  renderer_->core().set_map_size(n);
  relayout();
}

void pelk_automap_display::increase_map_size() {
  renderer_->core().increase_map_size();
  relayout();
}

void pelk_automap_display::decrease_map_size() {
  renderer_->core().decrease_map_size();
  relayout();
}

void pelk_automap_display::clear_map() {
  combat_ = 0;
  area_name_.clear();
  renderer_->clear_map();
  request_repaint();
}

wxSize pelk_automap_display::preferred_size() const {
  const int v = renderer_->core().view_size();
  // One pixel of frame on the left, right and bottom, and 22 rows above the view: a view of 200
  // gives 202 by 223.
  return wxSize(v + 2, v + 23);
}

void pelk_automap_display::relayout() {
  const int v = renderer_->core().view_size();
  renderer_->set_dimensions(1, 22, v, v);
  const wxSize want = preferred_size();
  // resize_internal() calls relayout() again, so the size is set only when it differs; otherwise a
  // resize could keep triggering the next one.
  if (GetSize() != want) set_size(want.GetWidth(), want.GetHeight());
  request_repaint();
}

void pelk_automap_display::resize_internal(bool) { relayout(); }

void pelk_automap_display::repaint_internal(pelk_bitmap& back_buffer) {
  pelk_color frame = button_theme_color(0);
  // While a flash runs, an odd remaining count paints the frame white and an even one black.
  if (flash_.running())
    frame = (flash_.remaining & 1) ? pelk_color(255, 255, 255) : pelk_color(0, 0, 0);
  const bool connected = host_ && host_->automap_connected();
  paint_automap_title(back_buffer, title_font_, connected, combat_ != 0, area_name_.c_str(), frame);
}

int pelk_automap_display::animation_callback(int elapsed_ms) {
  renderer_->animate();
  flash_.advance(elapsed_ms);
  if (flash_.take_changed()) request_repaint();
  return 1;
}

void pelk_automap_display::on_focus(wxFocusEvent& event) {
  if (host_) host_->automap_focus(this);
  event.Skip();
}

// --- frame ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(pelk_automap_frame, pelk_frame)
  EVT_CLOSE(pelk_automap_frame::on_close)
wxEND_EVENT_TABLE()

pelk_automap_frame::pelk_automap_frame(wxWindow* parent, pelk_automap_host* host)
    : pelk_frame(parent, wxID_ANY, "Vornhold Map", wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxFRAME_TOOL_WINDOW |
                     wxFRAME_FLOAT_ON_PARENT | wxCLIP_CHILDREN),
      host_(host) {
  SetBackgroundColour(*wxBLACK);
  pelk_main_automap_frame = this;
}

pelk_automap_frame::~pelk_automap_frame() {
  // Clears the global only if it still points here, so destroying an older frame leaves a newer
  // one registered.
  if (pelk_main_automap_frame == this) pelk_main_automap_frame = nullptr;
}

void pelk_automap_frame::on_close(wxCloseEvent& event) {
  // A close that can't be vetoed must destroy the window; the host gets no automap_frame_closed()
  // call on this path.
  if (!event.CanVeto()) {
    Destroy();
    return;
  }
  // The window lives as long as the main window; closing only hides it.
  event.Veto();
  Hide();
  if (host_) host_->automap_frame_closed();
}
