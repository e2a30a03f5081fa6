// Runs the toolkit's events inside GUI tests (the test main has no running
// event loop of its own). A test waits for what it tests: wait_until() for
// something that must happen, with a deadline only a failure reaches, and
// settle_events() before checking that something did not happen.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

// Dispatches events until condition() holds (true) or deadline_ms passed
// (false). Returns as soon as the condition holds: the deadline is only
// ever waited out by a failure, so make it generous.
inline bool wait_until(const std::function<bool()>& condition, int deadline_ms = 5000) {
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    while (loop.Pending()) loop.Dispatch();
    loop.Yield(true);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // Blocks until an event arrives, at most a few ms (conditions on files
    // and other processes are polled).
    loop.DispatchTimeout(5);
  }
}

// Lets everything happen that is already due, and nothing that is not:
// dispatches what is queued and runs pending and idle handlers (CallAfter,
// deferred deletion), lets the toolkit draw one frame on every mapped
// top-level window (its layout of windows shown or resized, and the paint
// of every invalidated area), then has the X server handle all this process
// sent (drawing, the input simulator's pointer events) and dispatches what
// that caused, again until nothing is left. Afterwards a screenshot shows
// what was drawn, and a repaint, handler or click that has not happened was
// not caused by anything done before. Timers that are not due are not
// waited for: count their ticks (timer_ticks) where they matter.
// (gui_main.cpp: it reaches the toolkit's frame clock.)
void settle_events();

// Counts the ticks of one timer of a window (the wxEVT_TIMER events of
// timer_id that reach handler), passing each on to the window's own
// handler. An absence that depends on a timer is shown by letting it tick:
// after wait_for(n) the ticks that serve a request made before have run.
// It must not outlive the window.
class timer_ticks : public wxEvtHandler {
 public:
  timer_ticks(wxEvtHandler* handler, int timer_id) : handler_(handler), id_(timer_id) {
    handler_->Bind(wxEVT_TIMER, &timer_ticks::on_timer, this, id_);
  }
  ~timer_ticks() override { handler_->Unbind(wxEVT_TIMER, &timer_ticks::on_timer, this, id_); }
  timer_ticks(const timer_ticks&) = delete;
  timer_ticks& operator=(const timer_ticks&) = delete;

  int count() const { return count_; }
  // Waits for n more ticks from now; false when they did not come within
  // deadline_ms.
  bool wait_for(int n, int deadline_ms = 5000) {
    const int until = count_ + n;
    return wait_until([&] { return count_ >= until; }, deadline_ms);
  }

 private:
  void on_timer(wxTimerEvent& event) {
    ++count_;
    event.Skip();
  }
  wxEvtHandler* handler_;
  int id_;
  int count_ = 0;
};
