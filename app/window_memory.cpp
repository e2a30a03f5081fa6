/*
 * Remembers where a top-level window stands and puts it back there later. Move and size events
 * keep a record of the window's normal place, record() completes it for saving, and restore() fits
 * a saved one to the present screens before applying it. Windows without a remembered size go
 * through the same path with width and height 0.
 */
#include "app/window_memory.h"

#include <wx/display.h>
#include <wx/toplevel.h>

#include <vector>

#include "app/core/window_place.h"
#include "support/debug_log.h"

pelk_window_memory::pelk_window_memory(wxTopLevelWindow& window, bool with_size)
    : window_(&window), with_size_(with_size) {
  window.Bind(wxEVT_MOVE, &pelk_window_memory::on_move, this);
  window.Bind(wxEVT_SIZE, &pelk_window_memory::on_size, this);
}

// The handlers point to this object, so they must be unbound if the window outlives it.
pelk_window_memory::~pelk_window_memory() {
  if (!window_) return;
  window_->Unbind(wxEVT_MOVE, &pelk_window_memory::on_move, this);
  window_->Unbind(wxEVT_SIZE, &pelk_window_memory::on_size, this);
}

void pelk_window_memory::on_move(wxMoveEvent& event) {
  note();
  // Skip() passes the event on; otherwise the window's other handlers would never see it.
  event.Skip();
}

void pelk_window_memory::on_size(wxSizeEvent& event) {
  note();
  event.Skip();
}

void pelk_window_memory::note() {
  if (!window_) return;
  wxTopLevelWindow& w = *window_;
  // In these states the position is not the normal one. Returning early keeps the last normal
  // place, the one to go back to.
  if (!w.IsShown() || w.IsMaximized() || w.IsIconized() || w.IsFullScreen()) return;
  const wxPoint at = w.GetPosition();
  record_.positioned = true;
  record_.x = at.x;
  record_.y = at.y;
  if (with_size_) {
    const wxSize size = w.GetClientSize();
    // A window being mapped can report no size yet.
    if (size.GetWidth() > 0 && size.GetHeight() > 0) {
      record_.width = size.GetWidth();
      record_.height = size.GetHeight();
    }
  }
}

// note() ignores a maximised window, so that flag is read here. A window at 100,80 with an 800x600
// client area that is then maximised yields those same numbers with maximized 1. While the window
// is hidden, the flag from restore() stands.
kx_window_record pelk_window_memory::record() {
  note();
  kx_window_record out = record_;
  if (!with_size_) {
    out.width = out.height = 0;
    out.maximized = 0;
  } else if (window_ && window_->IsShown()) {
    out.maximized = window_->IsMaximized() ? 1 : 0;
  }
  return out;
}

void pelk_window_memory::restore(const kx_window_record& saved) {
  if (!window_) return;
  std::vector<pelk_screen_rect> screens;
  for (unsigned i = 0; i < wxDisplay::GetCount(); i++) {
    // The client area leaves out task bars and the like, so the window is not placed beneath them.
    const wxRect area = wxDisplay(i).GetClientArea();
    screens.push_back({area.x, area.y, area.width, area.height});
  }
  pelk_window_place want;
  want.has_position = saved.positioned;
  want.x = saved.x;
  want.y = saved.y;
  want.width = with_size_ ? saved.width : 0;
  want.height = with_size_ ? saved.height : 0;
  want.maximized = with_size_ && saved.maximized;
  const wxSize outer = window_->GetSize(), client = window_->GetClientSize();
  // Sizes are saved without the frame, but the whole window has to fit. With 816x639 outside and
  // 800x600 inside, the frame adds 16 and 39.
  want.frame_width = outer.GetWidth() - client.GetWidth();
  want.frame_height = outer.GetHeight() - client.GetHeight();
  const pelk_window_place p = pelk_clamp_window_place(want, screens.data(), screens.size());
  if (debug_level >= 3)
    debug_log("pelk_window_memory::restore() - %s at %d,%d, %dx%d%s.\n",
              p.has_position ? "placed" : "not placed", p.x, p.y, p.width, p.height,
              p.maximized ? ", maximised" : "");
  // Size and position come before maximising, so that the window has a normal place to return to.
  // A width of 0 leaves the size alone.
  if (p.width > 0) window_->SetClientSize(p.width, p.height);
  if (p.has_position) window_->Move(p.x, p.y);
  if (p.maximized) window_->Maximize(true);
  // Until the player moves it, this is where it stays.
  record_.positioned = p.has_position;
  // The record is filled by hand because note() skips a window that is not shown yet. It takes the
  // clamped values, not the saved ones.
  record_.x = p.x;
  record_.y = p.y;
  record_.width = p.width;
  record_.height = p.height;
  record_.maximized = p.maximized ? 1 : 0;
}
