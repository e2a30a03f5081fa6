/*
 * Gives a window a pixel buffer and brings it to the screen. Sizing replaces the buffer where
 * needed and then calls resize_internal; a repaint request only invalidates, and the paint event
 * that follows lets repaint_internal fill the buffer before pelk_copy_to_dc copies it out.
 * Animated windows are chained from one global head through animation_next_, and animate_windows
 * walks that chain on each tick. The scales in use are remembered with the buffer, so on_paint
 * notices when the window has come to a screen of another scale.
 */
#include "panels/embedded_window.h"

#include <cairo.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>

#include "support/debug_log.h"

namespace {
// Head of the process-wide animation list (UI thread only).
pelk_embedded_window* animation_head = nullptr;
}  // namespace

wxBEGIN_EVENT_TABLE(pelk_embedded_window, wxWindow)
  EVT_PAINT(pelk_embedded_window::on_paint)
  EVT_ERASE_BACKGROUND(pelk_embedded_window::on_erase_background)
  EVT_SIZE(pelk_embedded_window::on_size)
wxEND_EVENT_TABLE()

pelk_embedded_window::pelk_embedded_window(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name) {
  // Everything on screen comes from the back buffer.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Made at scale 1, because a derived panel's scale overrides cannot be reached from this
  // constructor; set_size or the first paint replaces it if they differ. The minimum of 1 covers
  // default sizes of -1.
  back_buffer_ = new pelk_bitmap(std::max(1, size.GetWidth()), std::max(1, size.GetHeight()));
}

pelk_embedded_window::~pelk_embedded_window() {
  remove_animation();
  delete back_buffer_;
  back_buffer_ = nullptr;
}

// Reached when a panel joins the list without overriding this, for instance through start_flash;
// the 0 takes it out again after one tick.
int pelk_embedded_window::animation_callback(int) {
  if (debug_level >= 1)
    debug_log(
        "Error in pelk_embedded_window::animation_callback(), this handler should never be "
        "called.\n");
  return 0;
}

// The two scales act differently. For a 100 by 20 window, a buffer_scale of 2 asks for a 200 by 40
// bitmap, while a drawing_scale of 2 asks for a 100 by 20 bitmap with scale 2. Replacing the
// buffer ends any reference obtained from back_buffer().
bool pelk_embedded_window::ensure_back_buffer(int width, int height) {
  const int scale = std::max(1, buffer_scale());
  const int drawing = std::clamp(drawing_scale(), 1, pelk_bitmap::max_scale);
  width *= scale;
  height *= scale;
  if (back_buffer_ && back_buffer_->GetWidth() == width && back_buffer_->GetHeight() == height &&
      back_buffer_->scale() == drawing)
    return false;
  delete back_buffer_;
  back_buffer_ =
      drawing > 1 ? new pelk_bitmap(width, height, drawing) : new pelk_bitmap(width, height);
  back_buffer_scale_ = scale;
  back_buffer_drawing_scale_ = drawing;
  return true;
}

// The buffer is replaced before SetSize and the layout recomputed after it, so resize_internal
// finds both at the new size. It is called even when nothing changed, with false.
void pelk_embedded_window::set_size(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  wxSize now = GetSize();
  bool size_changed = now.GetWidth() != width || now.GetHeight() != height;
  if (ensure_back_buffer(width, height)) size_changed = true;
  SetSize(width, height);
  resize_internal(size_changed);
}

void pelk_embedded_window::set_dimensions(int x, int y, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  wxSize now = GetSize();
  bool size_changed = now.GetWidth() != width || now.GetHeight() != height;
  if (ensure_back_buffer(width, height)) size_changed = true;
  // Positions are taken as given (a panel may sit at -1).
  SetSize(x, y, width, height, wxSIZE_ALLOW_MINUS_ONE);
  resize_internal(size_changed);
}

void pelk_embedded_window::redraw() { resize_internal(true); }

void pelk_embedded_window::request_repaint() { Refresh(false); }

void pelk_embedded_window::request_repaint_once() {
  if (repaint_requested_) return;
  repaint_requested_ = true;
  Refresh(false);
}

void pelk_embedded_window::add_animation() {
  if (animation_listed_) return;
  animation_next_ = animation_head;
  animation_head = this;
  animation_listed_ = true;
}

// Walks the links rather than the windows, so taking out the head needs no case of its own.
void pelk_embedded_window::remove_animation() {
  if (!animation_listed_) return;
  pelk_embedded_window** link = &animation_head;
  while (*link && *link != this) link = &(*link)->animation_next_;
  if (*link == this) *link = animation_next_;
  animation_next_ = nullptr;
  animation_listed_ = false;
}

bool pelk_embedded_window::in_animation_list() const { return animation_listed_; }

// start() sets remaining to 16 and last_shown to 0, so take_changed() is true and the first
// repaint does not wait for a tick.
void pelk_embedded_window::start_flash() {
  flash_.start();
  add_animation();
  if (flash_.take_changed()) request_repaint();
}

void pelk_embedded_window::on_paint(wxPaintEvent&) {
  // Cleared before drawing, so a request_repaint_once made during this paint reaches Refresh
  // instead of being dropped.
  repaint_requested_ = false;
  // wxWidgets requires a paint handler to create this object even when nothing is drawn, hence its
  // place before the IsShown test.
  wxPaintDC dc(this);
  if (!IsShown()) return;
  // Moved to a screen of another scale: a buffer of its device pixels.
  if (buffer_scale() != back_buffer_scale_ ||
      std::clamp(drawing_scale(), 1, pelk_bitmap::max_scale) != back_buffer_drawing_scale_) {
    const wxSize size = GetSize();
    ensure_back_buffer(std::max(1, size.GetWidth()), std::max(1, size.GetHeight()));
    resize_internal(true);
  }
  repaint_internal(*back_buffer_);
  pelk_copy_to_dc(dc, *back_buffer_, 0, 0, back_buffer_scale_);
}

// Handled without Skip, so the default erase does not run between paints.
void pelk_embedded_window::on_erase_background(wxEraseEvent&) {}

void pelk_embedded_window::on_size(wxSizeEvent&) {}

// A callback may unlink its own window but must not destroy it or the next one, as both pointers
// are used after it returns. Windows added during the walk go to the head and wait for the next
// tick.
void animate_windows(int elapsed_ms) {
  pelk_embedded_window* w = animation_head;
  while (w) {
    // Read the link first: a callback may take its own window out.
    pelk_embedded_window* next = w->animation_next_;
    if (w->animation_callback(elapsed_ms) == 0) w->remove_animation();
    w = next;
  }
}

int animation_list_length() {
  int n = 0;
  for (pelk_embedded_window* w = animation_head; w; w = w->animation_next_) ++n;
  return n;
}

void pelk_sharp_scaling(cairo_t* cr) {
  // On a scaled screen (GDK_SCALE=2) the window's surface has more device
  // pixels than the buffer: each buffer pixel becomes a block of them
  // instead of being smeared across its neighbours, so text edges stay
  // sharp. At scale 1 the copy is one to one either way.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
}

// Fractions round to the nearest whole scale: 1.25 gives 1 and 1.5 gives 2.
int pelk_content_scale(const wxWindow& window) {
  return std::clamp(int(std::lround(window.GetContentScaleFactor())), 1, 4);
}

int pelk_copy_to_dc(wxDC& dc, const pelk_bitmap& bitmap, int x, int y, int scale) {
  if (!bitmap.IsOk()) return 0;
  // Both scales multiply: 200 by 40 device pixels at a combined scale of 2 cover 100 by 20 on dc.
  scale = std::max(1, scale) * bitmap.scale();
  const int w = bitmap.device_width(), h = bitmap.device_height();
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
  if (cr) {
    // The buffer already is a cairo RGB24 image: paint it without a copy.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels())),
        CAIRO_FORMAT_RGB24, w, h, w * 4);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
      // The surface only borrows the bitmap's pixels. cairo_restore drops the context's hold on it
      // before it is destroyed, so nothing refers to them after the return.
      cairo_surface_set_device_scale(surface, scale, scale);
      cairo_save(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, surface, x, y);
      pelk_sharp_scaling(cr);
      cairo_rectangle(cr, x, y, double(w) / scale, double(h) / scale);
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_surface_destroy(surface);
      return 1;
    }
    cairo_surface_destroy(surface);
  }
  // Slow path for device contexts without cairo (memory DCs on some ports).
  wxImage image(w, h, false);
  if (!image.IsOk()) return 0;
  unsigned char* out = image.GetData();
  const uint32_t* in = bitmap.pixels();
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    // A pixel of 0x123456 becomes the bytes 0x12, 0x34, 0x56.
    out[3 * i] = (in[i] >> 16) & 0xff;
    out[3 * i + 1] = (in[i] >> 8) & 0xff;
    out[3 * i + 2] = in[i] & 0xff;
  }
  if (scale > 1) image.Rescale(std::max(1, w / scale), std::max(1, h / scale));
  dc.DrawBitmap(wxBitmap(image), x, y, false);
  return 1;
}
