#include "app/gui_app.h"

#include <wx/display.h>
#include <wx/image.h>
#include <wx/wx.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/command_line.h"
#include "app/main_frame.h"
#include "app/system_config_seam.h"
#include "config/kx_config.h"
#include "net/soundpack_updater.h"
#include "net/tcp_socket.h"
#include "panels/font.h"
#include "panels/images.h"
#include "panels/themes.h"
#include "support/config_directory.h"
#include "support/debug_log.h"
#include "support/random.h"
#include "support/strings.h"

// Both sizes are still 0 while the main frame is being constructed; OnInit fills them only after
// showing it.
int pelk_screen_width = 0;
int pelk_screen_height = 0;

wxIMPLEMENT_APP_NO_MAIN(pelk_gui_app);

namespace {

// The toolkit's start and run as wxEntry does, except that a display that
// cannot be opened is one clear line and status 1, not the toolkit's message.
int run_toolkit(int argc, char** argv) {
  bool started;
  {
    wxLogNull quiet;
    started = wxEntryStart(argc, argv);
  }
  if (!started) {
    fputs("vornhold: no display: set DISPLAY to an X display, e.g. DISPLAY=:0\n", stderr);
    return 1;
  }
  int status = -1;
  if (wxTheApp->CallOnInit()) {
    status = wxTheApp->OnRun();
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return status;
}

}  // namespace

// The command line is looked at first: --help and --version need no display.
int main(int argc, char** argv) {
  const pelk_command_line line = pelk_decide_command_line(argc, argv);
  if (line.action == CL_HELP) {
    fputs(pelk_command_line_help().c_str(), stdout);
    return 0;
  }
  if (line.action == CL_VERSION) {
    fputs(pelk_command_line_version().c_str(), stdout);
    return 0;
  }
  return run_toolkit(argc, argv);
}

bool pelk_gui_app::OnInit() {
  // 1. Debug log name.
  pelk_client_set_autoopen_debug_logfile_name("vornhold_tarnlink.txt");
  if (debug_level >= 2)
    debug_log("--------------------------- BOOT START --------------------------\n");

  // 2. TLS.
  if (!init_ssl()) {
    if (debug_level >= 1) debug_log("Boot failed, SSL startup is broken.\n");
  }

  // 3. Configuration directory: the one fatal failure.
  if (!pelk_client_set_up_config_directory("Vornhold")) {
    if (debug_level >= 1) debug_log("Boot failed, unable to get at system config directory.\n");
    exit(1);
  }

  // 4. Random generator.
  random_seed_at_startup((uint32_t)time(nullptr));

  // 5. Themes.
  create_themes();

  // 6. Built-in images (registers the PNG handler first).
  wxImage::AddHandler(new wxPNGHandler);
  load_builtin_images();

  // 7. The three shared fonts.
  create_fonts(9);

  // 8. System configuration (also picks the current character record).
  pelk_load_system_config();

  // 9. Command line, each argument as a whole string in program text.
  std::vector<std::string> args;
  args.reserve(argc);
  for (int i = 0; i < argc; i++) {
    const wxString arg = argv[i];  // the UTF-8 buffer may point into it
    wxScopedCharBuffer utf8 = arg.utf8_str();
    std::string text;
    to_program_text(utf8.data(), utf8.length(), text);
    args.push_back(text);
  }
  std::vector<const char*> arg_pointers;
  for (const auto& a : args) arg_pointers.push_back(a.c_str());
  const pelk_command_line line =
      pelk_read_command_line((int)arg_pointers.size(), arg_pointers.data());
  // After the toolkit took its own options (--display...) out of argv.
  fputs(pelk_command_line_unknown_line(line).c_str(), stderr);

  // 10. Current themes from the character settings.
  switch_themes(kx_config().get_current_theme(), kx_config().get_current_background_theme());

  // 11. The main frame.
  frame_ = new pelk_mw("Vornhold", wxDefaultPosition, wxSize(984, 728));
  frame_->restore_windows();
  frame_->Show(true);
  SetTopWindow(frame_);

  // 12. Display size.
  int display_index = wxDisplay::GetFromWindow(frame_);
  wxRect area = wxDisplay(display_index == wxNOT_FOUND ? 0 : display_index).GetClientArea();
  pelk_screen_width = area.GetWidth();
  pelk_screen_height = area.GetHeight();
  if (pelk_screen_width < 1) {
    if (debug_level >= 1)
      debug_log("Error in OnInit(), got bogus screen/display xsize of %d.  Setting to 640.\n",
                pelk_screen_width);
    pelk_screen_width = 640;
  }
  if (pelk_screen_height < 1) {
    if (debug_level >= 1)
      debug_log("Error in OnInit(), got bogus screen/display ysize of %d.  Setting to 480.\n",
                pelk_screen_height);
    pelk_screen_height = 480;
  }
  if (debug_level >= 2)
    debug_log("OnInit(), got screen/display size of %d, %d.\n", pelk_screen_width,
              pelk_screen_height);

  // 13. The sound-pack updater thread.
  pelk_soundpack_updater::start_updater();
  return true;
}

int pelk_gui_app::OnExit() {
  if (debug_level >= 2)
    debug_log("--------------------------- PROGRAM EXIT --------------------------\n");
  // The last lines repeated are counted, not yet written: a log read after
  // the exit must say how often.
  debug_log_flush_repeats();
  frame_ = nullptr;
  return 0;
}
