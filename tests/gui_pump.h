// Runs the toolkit's events for a while inside GUI tests (the test main has
// no running event loop of its own).
#pragma once

#include <wx/evtloop.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>

// Dispatches pending events for about ms milliseconds, or until done()
// returns true. Returns done()'s last answer (true when there is none).
inline bool pump_events(int ms, const std::function<bool()>& done = nullptr) {
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    while (loop.Pending()) loop.Dispatch();
    loop.Yield(true);
    if (done && done()) return true;
    wxMilliSleep(5);
  }
  return done ? done() : true;
}
