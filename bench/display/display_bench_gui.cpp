// The real-font repaint of a 1280x768 display: the text control paints its
// back buffer and it is copied to the window. Needs $DISPLAY.
#include <benchmark/benchmark.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/wx.h>

#include <cstdlib>

#include "bench/display/game_text.h"
#include "display/ansi_display.h"
#include "display/display_host.h"
#include "panels/font.h"

namespace {

bool toolkit_started = false;
// The displays alone (default answers); it outlives the frames, which are
// deleted on a later idle.
pelk_display_host no_host;

void BM_RepaintDisplay1280x768(benchmark::State& state) {
  if (!toolkit_started) {
    state.SkipWithError("no DISPLAY: toolkit not started");
    return;
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "display bench", wxPoint(0, 0), wxSize(1300, 800));
  auto* panel = new wxPanel(frame);
  frame->Show();
  auto* display = new pelk_ansi_display(panel, no_host);
  display->set_dimensions(0, 0, 1280, 768);
  std::string text = make_game_text(2000);
  display->display_ansi_text(text.data(), (int)text.size());
  {
    wxGUIEventLoop loop;
    wxEventLoopActivator activate(&loop);
    for (int i = 0; i < 50; i++) {
      while (loop.Pending()) loop.Dispatch();
      wxMilliSleep(2);
    }
  }
  pelk_textctrl* t = display->text_control();
  // A repaint as the toolkit runs it: paint events for the panel and the
  // text control, each painting its back buffer and copying it once.
  for (auto _ : state) {
    display->Refresh(false);
    t->Refresh(false);
    display->Update();
    t->Update();
  }
  state.counters["lines"] = t->last_line();
  frame->Destroy();
}
BENCHMARK(BM_RepaintDisplay1280x768)->Unit(benchmark::kMillisecond);

// The painting alone, with the real glyphs, without the screen copy.
void BM_PaintTextRealFont1280x768(benchmark::State& state) {
  if (!toolkit_started) {
    state.SkipWithError("no DISPLAY: toolkit not started");
    return;
  }
  auto* frame = new wxFrame(nullptr, wxID_ANY, "display bench", wxPoint(0, 0), wxSize(1300, 800));
  auto* panel = new wxPanel(frame);
  auto* display = new pelk_ansi_display(panel, no_host);
  display->set_dimensions(0, 0, 1280, 768);
  std::string text = make_game_text(2000);
  display->display_ansi_text(text.data(), (int)text.size());
  pelk_textctrl* t = display->text_control();
  for (auto _ : state) t->repaint_internal(t->back_buffer());
  frame->Destroy();
}
BENCHMARK(BM_PaintTextRealFont1280x768)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (getenv("DISPLAY")) {
    wxApp::SetInstance(new wxApp());
    int wx_argc = 1;
    char* wx_argv[] = {argv[0], nullptr};
    if (wxEntryStart(wx_argc, wx_argv)) {
      wxTheApp->CallOnInit();
      toolkit_started = create_fonts(9) == 1;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (toolkit_started) {
    destroy_fonts();
    wxTheApp->OnExit();
    wxEntryCleanup();
  }
  return 0;
}
