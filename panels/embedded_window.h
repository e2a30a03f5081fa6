// Base of every panel inside the main frame. A panel draws its complete
// content into its back buffer (repaint_internal) and the buffer is copied to
// the screen in one operation per paint event, so panels never flicker.
// Panels are sized only through set_size/set_dimensions, which keep the back
// buffer the size of the window.
#pragma once

#include <wx/window.h>

#include "panels/bitmap.h"
#include "panels/flash_counter.h"

class wxDC;
typedef struct _cairo cairo_t;

class pelk_embedded_window : public wxWindow {
 public:
  pelk_embedded_window(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(20, 20),
                       long style = wxBORDER_NONE, const wxString& name = wxPanelNameStr);
  // Leaves the animation list, so a destroyed panel is never ticked.
  ~pelk_embedded_window() override;

  // Called after every size change and by redraw(); recompute the layout and
  // usually request a repaint.
  virtual void resize_internal(bool size_changed) = 0;
  // Draw the whole content into back_buffer.
  virtual void repaint_internal(pelk_bitmap& back_buffer) = 0;
  // Advance animations by elapsed_ms; non-zero stays in the animation list.
  // The base logs an error and returns 0.
  virtual int animation_callback(int elapsed_ms);
  virtual void set_size(int width, int height);
  virtual void set_dimensions(int x, int y, int width, int height);
  // resize_internal(true).
  virtual void redraw();

  // Refresh without erasing the background.
  void request_repaint();
  // The same, but asks the toolkit only once until the next paint: panels
  // fed many records between two paints (vitals, group, status bar) skip
  // the toolkit's invalidation for all but the first.
  void request_repaint_once();
  // A request_repaint_once is waiting for its paint.
  bool repaint_pending() const { return repaint_requested_; }
  // Head of the animation list unless already listed.
  void add_animation();
  void remove_animation();
  bool in_animation_list() const;
  // 16 toggles of 200 ms; joins the animation list and repaints.
  void start_flash();

  // Device pixels per pixel of the back buffer: 1 (a panel drawn at the
  // window's size, its pixels doubled on a scaled screen) unless the panel
  // draws at device resolution itself.
  virtual int buffer_scale() const { return 1; }
  // Device pixels per pixel of a back buffer that is sized and drawn in the
  // window's pixels but holds the screen's device pixels (pelk_bitmap's
  // scale): 1 unless the panel asks for it, usually with
  // pelk_content_scale(*this).
  virtual int drawing_scale() const { return 1; }

  pelk_bitmap& back_buffer() { return *back_buffer_; }
  const pelk_bitmap& back_buffer() const { return *back_buffer_; }
  const pelk_flash_counter& flash() const { return flash_; }

 protected:
  pelk_flash_counter flash_;

 private:
  friend void animate_windows(int elapsed_ms);
  friend int animation_list_length();

  void on_paint(wxPaintEvent& event);
  void on_erase_background(wxEraseEvent& event);
  void on_size(wxSizeEvent& event);
  // Returns true when the back buffer was replaced.
  bool ensure_back_buffer(int width, int height);

  pelk_bitmap* back_buffer_ = nullptr;
  int back_buffer_scale_ = 1;
  int back_buffer_drawing_scale_ = 1;
  pelk_embedded_window* animation_next_ = nullptr;
  bool animation_listed_ = false;
  bool repaint_requested_ = false;

  wxDECLARE_EVENT_TABLE();
};

// Ticks every window of the animation list (the main timer calls it with
// 20); windows whose callback returns 0 leave the list. UI thread only.
void animate_windows(int elapsed_ms);
// Number of windows in the animation list (tests, diagnostics).
int animation_list_length();

// Copies bitmap to dc at (x, y) in one operation: a cairo image surface over
// the pixels painted on the device context's cairo context, or the toolkit's
// graphics context when no cairo context is reachable. Returns 1 or 0.
// Pixels are copied whole: on a scaled screen each becomes a block of
// device pixels (see pelk_sharp_scaling).
// A bitmap of scale device pixels per pixel covers a scale times smaller
// area; a bitmap with its own scale (pelk_bitmap::scale) covers its size.
int pelk_copy_to_dc(wxDC& dc, const pelk_bitmap& bitmap, int x, int y, int scale = 1);
// Makes the source just set on cr scale without smoothing.
void pelk_sharp_scaling(cairo_t* cr);
// Device pixels per pixel of the screen the window is on, 1 to 4.
int pelk_content_scale(const wxWindow& window);
