// The main frame's find bar and the popups' bars: which display a Ctrl+F
// searches, where the bar goes and where the keyboard goes after it.
#include "app/find_controller.h"

#include <wx/wx.h>

#include <vector>

#include "app/display_target.h"
#include "app/frame_host.h"
#include "app/popup_panels.h"
#include "display/ansi_display.h"
#include "input/input_window.h"
#include "panels/channel_window.h"
#include "panels/popup_window.h"

namespace {

// Climbs the parent chain from w, so a window counts as inside itself. A null on either side gives
// false.
bool inside(wxWindow* w, wxWindow* ancestor) {
  for (; w && ancestor; w = w->GetParent())
    if (w == ancestor) return true;
  return false;
}

}  // namespace

// Presses of the mouse and Ctrl+F anywhere in the program pass by here
// first: the event filter sees them before the window they are for.
class pelk_find_controller::watcher : public wxEventFilter {
 public:
  // The toolkit keeps a bare pointer to the filter, so the destructor has to take it off the list
  // again.
  explicit watcher(pelk_find_controller& owner) : owner_(owner) { wxEvtHandler::AddFilter(this); }
  ~watcher() override { wxEvtHandler::RemoveFilter(this); }

  // Event_Skip lets an event go on to its window, so presses are only noted here. Ctrl+F is
  // swallowed only when a popup took it; elsewhere it travels on as usual. The modifiers must be
  // Ctrl alone: Ctrl+Shift+F passes through.
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
      owner_.pressed_in(wxDynamicCast(event.GetEventObject(), wxWindow));
    } else if (type == wxEVT_CHAR_HOOK) {
      const wxKeyEvent& key = static_cast<const wxKeyEvent&>(event);
      if (key.GetModifiers() == wxMOD_CONTROL &&
          (key.GetKeyCode() == 'F' || key.GetKeyCode() == 'f'))
        if (owner_.popup_ctrl_f(wxDynamicCast(event.GetEventObject(), wxWindow)))
          return Event_Processed;
    }
    return Event_Skip;
  }

 private:
  pelk_find_controller& owner_;
};

// A popup window's own find bar, docked at its bottom.
class pelk_find_controller::popup_bar : public pelk_find_bar_host {
 public:
  explicit popup_bar(pelk_popup_window& popup) : popup_(popup) {
    // The popup is the bar's parent and destroys it; this host only points to it.
    bar_ = new pelk_find_bar(&popup, *this, "popup find bar");
    // Bound after the popup's own handler, so this one runs first.
    popup.Bind(wxEVT_SIZE, &popup_bar::on_size, this);
  }
  // The bar, and with it this host, can go while the popup is itself being destroyed, and then the
  // popup is left alone.
  ~popup_bar() override {
    if (!popup_.IsBeingDeleted()) popup_.Unbind(wxEVT_SIZE, &popup_bar::on_size, this);
  }
  pelk_find_bar* bar() const { return bar_; }

  // The size event sent here ends up in on_size, which makes room for a bar just opened or gives
  // it back after closing.
  void find_bar_layout() override {
    if (!popup_.IsBeingDeleted()) popup_.SendSizeEvent();
  }
  // The keyboard stays in the popup, on its text.
  void find_bar_closed() override {}

 private:
  // With the bar hidden, Skip passes the event to the popup's own handler, which does the layout.
  // With it shown, the layout is done here and the event stops. A client 300 high with a bar of 30
  // gives the text 270 and puts the bar at y 270. At a height of 40 the text keeps its minimum of
  // 24, and the bar starts at 24 and runs past the bottom edge.
  void on_size(wxSizeEvent& event) {
    if (!bar_->IsShown() || !popup_.display()) {
      event.Skip();
      return;
    }
    const wxSize client = popup_.GetClientSize();
    const int h = bar_->bar_height();
    const int text_height = client.GetHeight() - h > 24 ? client.GetHeight() - h : 24;
    popup_.display()->set_dimensions(0, 0, client.GetWidth() > 1 ? client.GetWidth() : 1,
                                     text_height);
    bar_->SetSize(0, text_height, client.GetWidth(), h);
  }

  pelk_popup_window& popup_;
  pelk_find_bar* bar_;
};

pelk_find_controller::pelk_find_controller(wxWindow& frame, pelk_frame_host& host,
                                           const pelk_frame_windows& windows,
                                           pelk_display_target& main_target,
                                           pelk_popup_panels& popups)
    : frame_(frame), host_(host), windows_(windows), main_target_(main_target), popups_(popups) {}

pelk_find_controller::~pelk_find_controller() = default;

void pelk_find_controller::create() {
  bar_ = new pelk_find_bar(&frame_, *this, "main find bar");
  watcher_ = std::make_unique<watcher>(*this);
}

void pelk_find_controller::destroy() {
  // The watch ends first, so no press or Ctrl+F can reach the controller while its bars are going.
  watcher_.reset();
  // The bars go before this controller, their host, and before the
  // displays they search.
  std::vector<wxWindow*> bars;
  // Destroying a bar runs the handler bound in popup_ctrl_f, which erases its entry from
  // popup_bars_. Looping over a copy of the keys keeps that from breaking the iteration.
  for (const auto& entry : popup_bars_) bars.push_back(entry.first);
  for (wxWindow* bar : bars) bar->Destroy();
  popup_bars_.clear();
  if (bar_) bar_->Destroy();
  bar_ = nullptr;
}

// Null when the channel window is missing, hidden or without a current display; open() then falls
// back to the main display.
pelk_ansi_display_core* pelk_find_controller::channel_display() const {
  pelk_channel_window* channels = popups_.channel_window();
  if (!channels || !channels->is_visible()) return nullptr;
  if (pelk_channel_display* d = channels->current_display()) return d;
  return nullptr;
}

void pelk_find_controller::open() {
  // The choice outlives a hidden channel window: the main display is searched meanwhile, and the
  // channel again once it is visible.
  pelk_ansi_display_core* channel = channel_chosen_ ? channel_display() : nullptr;
  open_for(channel ? channel : main_target_.display());
}

void pelk_find_controller::open_for(pelk_ansi_display_core* display) {
  if (bar_ && display) bar_->open(display);
}

// Only a press in the channel's current display, the main display or the input line changes the
// choice. A press anywhere else, such as on a button or in the find bar, leaves it as it was.
void pelk_find_controller::pressed_in(wxWindow* window) {
  if (!window || window->GetParent() == nullptr) return;
  pelk_channel_window* channels = popups_.channel_window();
  pelk_channel_display* d = channels ? channels->current_display() : nullptr;
  if (d && inside(window, d)) channel_chosen_ = true;
  else if (inside(window, windows_.main_display) || inside(window, windows_.input))
    channel_chosen_ = false;
}

bool pelk_find_controller::popup_ctrl_f(wxWindow* window) {
  pelk_popup_window* popup = nullptr;
  // The keyboard is usually in a child of the popup, so the search climbs to the nearest popup
  // above it.
  for (wxWindow* w = window; w && !popup; w = w->GetParent())
    popup = dynamic_cast<pelk_popup_window*>(w);
  if (!popup || !popup->display()) return false;
  pelk_find_bar* bar = nullptr;
  // The map is keyed by bar, so a popup's bar is found through its parent. One already made is
  // reused.
  for (const auto& entry : popup_bars_)
    if (entry.first->GetParent() == popup) bar = entry.second->bar();
  if (!bar) {
    auto host = std::make_unique<popup_bar>(*popup);
    bar = host->bar();
    // The host goes with its bar, which the popup destroys after its display.
    bar->Bind(wxEVT_DESTROY, [this, bar](wxWindowDestroyEvent& event) {
      event.Skip();
      // Destroy events of child windows travel up to their parent, so the bar's own controls
      // arrive here too; only the bar's own end may drop the host.
      if (event.GetEventObject() == bar) popup_bars_.erase(bar);
    });
    popup_bars_[bar] = std::move(host);
  }
  bar->open(popup->display());
  return true;
}

// Shrinks the caller's rectangle, so it must run before the main display is given its size. With y
// 20, height 400 and a bar of 30, the display keeps 370 and the bar sits at y 390. If fewer than
// 24 would remain, neither is changed.
void pelk_find_controller::place(pelk_rect* main) {
  if (!bar_ || !bar_->IsShown() || !main) return;
  const int h = bar_->bar_height();
  if (main->height - h < 24) return;
  main->height -= h;
  bar_->SetSize(main->x, main->y + main->height, main->width, h);
}

void pelk_find_controller::find_bar_layout() { host_.layout_windows(); }

// Closing the main bar gives the keyboard back to the input line, once the frame has built one.
void pelk_find_controller::find_bar_closed() {
  if (windows_.input) host_.transfer_focus_main(windows_.input);
}
