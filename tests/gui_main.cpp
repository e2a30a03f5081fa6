// main() for GUI tests: starts the toolkit on the display in $DISPLAY
// (the test command runs a private Xvfb), then runs the tests.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "tests/gui_pump.h"

namespace {

// The few functions of the toolkit underneath (GTK 3, GDK, loaded with the
// toolkit's libraries) that settle_events() needs, looked up at run time:
// the machine has the toolkit's libraries but not their headers.
struct gtk_functions {
  int (*widget_get_mapped)(void*) = nullptr;
  void* (*widget_get_window)(void*) = nullptr;
  void* (*window_get_frame_clock)(void*) = nullptr;
  void (*frame_clock_request_phase)(void*, int) = nullptr;
  int64_t (*frame_clock_get_frame_counter)(void*) = nullptr;
  void* (*display_get_default)() = nullptr;
  void (*display_sync)(void*) = nullptr;
  bool ok = false;

  gtk_functions() {
    ok = find(widget_get_mapped, "gtk_widget_get_mapped") &&
         find(widget_get_window, "gtk_widget_get_window") &&
         find(window_get_frame_clock, "gdk_window_get_frame_clock") &&
         find(frame_clock_request_phase, "gdk_frame_clock_request_phase") &&
         find(frame_clock_get_frame_counter, "gdk_frame_clock_get_frame_counter") &&
         find(display_get_default, "gdk_display_get_default") &&
         find(display_sync, "gdk_display_sync");
    if (!ok) fprintf(stderr, "gui test: toolkit functions missing, settling without frames\n");
  }
  template <typename F>
  static bool find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    return f != nullptr;
  }
};

const gtk_functions& gtk() {
  static const gtk_functions f;
  return f;
}

// GDK_FRAME_CLOCK_PHASE_AFTER_PAINT: a frame that runs every phase.
constexpr int after_paint_phase = 1 << 6;

// Everything queued: events, then pending and idle handlers, until none is
// left (bounded: an idle handler may always ask for more).
bool drain(wxGUIEventLoop& loop) {
  bool any = false;
  for (int i = 0; i < 100; ++i) {
    bool busy = false;
    while (loop.Pending()) {
      loop.Dispatch();
      busy = true;
    }
    if (wxTheApp->HasPendingEvents()) {
      wxTheApp->ProcessPendingEvents();
      busy = true;
    }
    if (wxTheApp->ProcessIdle()) busy = true;
    if (!busy) break;
    any = true;
  }
  return any;
}

// One frame of the toolkit's frame clock on every mapped top-level window:
// the layout and paint it would do on its own next frame. Frames come at
// the display's pace (about 17 ms).
void one_frame(wxGUIEventLoop& loop) {
  const gtk_functions& g = gtk();
  struct clock {
    void* clock;
    int64_t before;
  };
  std::vector<clock> clocks;
  for (wxWindow* w : wxTopLevelWindows) {
    if (w->IsBeingDeleted() || !w->GetHandle() || !g.widget_get_mapped(w->GetHandle())) continue;
    void* window = g.widget_get_window(w->GetHandle());
    void* c = window ? g.window_get_frame_clock(window) : nullptr;
    if (!c) continue;
    clocks.push_back({c, g.frame_clock_get_frame_counter(c)});
    g.frame_clock_request_phase(c, after_paint_phase);
  }
  auto drawn = [&] {
    for (const clock& c : clocks)
      if (g.frame_clock_get_frame_counter(c.clock) == c.before) return false;
    return true;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!drawn() && std::chrono::steady_clock::now() < until) loop.DispatchTimeout(5);
  if (!drawn()) fprintf(stderr, "gui test: the toolkit drew no frame within 5 s\n");
}

}  // namespace

void settle_events() {
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  // A few rounds: what the server answers (an expose after a map, a motion
  // event) asks for another frame. Bounded, as the frame tests' 20 ms tick
  // keeps adding work.
  for (int round = 0; round < 5; ++round) {
    drain(loop);
    if (!gtk().ok) {
      for (wxWindow* w : wxTopLevelWindows)
        if (!w->IsBeingDeleted()) w->Update();
      drain(loop);
      return;
    }
    one_frame(loop);
    gtk().display_sync(gtk().display_get_default());
    if (!drain(loop)) return;
  }
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing tests (ctest's discovery) needs no display.
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    fprintf(stderr, "gui test: cannot start the toolkit (no display?)\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
