// Benchmarks that need the toolkit and a display: the real 9-point font and
// the copy of a finished back buffer to a window.
#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/wx.h>

#include <cstdlib>

#include "bench/panels/text_screen.h"
#include "panels/embedded_window.h"
#include "panels/font.h"

namespace {

// Turns true only as the last step of a complete start. The benchmarks test it before they touch
// panel, which is null until then.
bool gui_ready = false;
wxFrame* frame = nullptr;

class text_panel : public pelk_embedded_window {
 public:
  explicit text_panel(wxWindow* parent) : pelk_embedded_window(parent) {}
  void resize_internal(bool) override {}
  // Counts every call, also with paint_text off. In that case b is left as it came, so the copy to
  // the window is what remains to be timed.
  void repaint_internal(pelk_bitmap& b) override {
    ++repaints;
    if (paint_text) screen.paint(b, *pelk_main_font);
  }
  bench_text_screen screen;
  bool paint_text = true;
  long repaints = 0;
};

text_panel* panel = nullptr;

// One repaint through the toolkit: invalidate, then paint synchronously.
void repaint_now() {
  // Refresh only marks the window as stale. Update then handles the pending paint before it
  // returns, which keeps the paint inside the timed iteration.
  panel->Refresh(false);
  panel->Update();
}

// Serves events from a temporary loop, since no main loop runs here. It makes ms / 5 rounds, so
// 300 gives 60 sleeps of 5 ms plus the time the events take.
void settle(int ms) {
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  for (int i = 0; i < ms / 5; ++i) {
    while (loop.Pending()) loop.Dispatch();
    loop.Yield(true);
    wxMilliSleep(5);
  }
}

}  // namespace

int panels_bench_gui_start(int argc, char** argv) {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return 0;
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) return 0;
  wxTheApp->CallOnInit();
  // The fonts must exist before the frame is shown, because a repaint dereferences pelk_main_font.
  create_fonts(9);
  frame = new wxFrame(nullptr, wxID_ANY, "panels bench", wxPoint(0, 0), wxSize(1300, 800));
  panel = new text_panel(frame);
  panel->set_dimensions(0, 0, 1280, 768);
  frame->Show();
  settle(300);
  gui_ready = true;
  return 1;
}

void panels_bench_gui_stop() {
  // Call this only after a start that returned 1. Destroy can put off the deletion of a frame
  // until events are served, so settle runs before the fonts go.
  frame->Destroy();
  settle(50);
  destroy_fonts();
  wxTheApp->OnExit();
  wxEntryCleanup();
}

static void BM_TextScreenPaintRealFont(benchmark::State& state) {
  if (!gui_ready) {
    state.SkipWithError("needs a display (DISPLAY unset)");
    return;
  }
  pelk_bitmap b(1280, 768);
  for (auto _ : state) {
    panel->screen.paint(b, *pelk_main_font);
    benchmark::DoNotOptimize(b.pixels());
  }
}
BENCHMARK(BM_TextScreenPaintRealFont)->Unit(benchmark::kMicrosecond);

static void BM_TextScreenPaintAndCopyToWindow(benchmark::State& state) {
  if (!gui_ready) {
    state.SkipWithError("needs a display (DISPLAY unset)");
    return;
  }
  panel->paint_text = true;
  long before = panel->repaints;
  for (auto _ : state) repaint_now();
  state.counters["repaints"] = double(panel->repaints - before);
}
BENCHMARK(BM_TextScreenPaintAndCopyToWindow)->Unit(benchmark::kMicrosecond);

static void BM_CopyToWindowOnly(benchmark::State& state) {
  if (!gui_ready) {
    state.SkipWithError("needs a display (DISPLAY unset)");
    return;
  }
  panel->paint_text = false;
  long before = panel->repaints;
  for (auto _ : state) repaint_now();
  state.counters["repaints"] = double(panel->repaints - before);
  // The panel is shared by the benchmarks, so the flag goes back to its default.
  panel->paint_text = true;
}
BENCHMARK(BM_CopyToWindowOnly)->Unit(benchmark::kMicrosecond);
