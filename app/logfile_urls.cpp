// File > Save Logfile (the main scrollback as an HTML page or as plain
// text, and the player told where it went), the browser opener with its
// failure text, and the client text that waits for the next tick.
#include "app/logfile_urls.h"

#include <wx/filedlg.h>
#include <wx/stdpaths.h>
#include <wx/wx.h>

#include <ctime>
#include <string>

#include "app/core/logfile_name.h"
#include "app/display_target.h"
#include "app/logfile_dialog.h"
#include "config/kx_config.h"
#include "config/system_config.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/platform.h"

pelk_logfile_urls::pelk_logfile_urls(wxWindow& parent, pelk_game_session& session,
                                     pelk_display_target& main_target, kx_system_config& system)
    : parent_(parent), session_(session), main_target_(main_target), system_(system) {}

void pelk_logfile_urls::open_url(const char* url) {
  if (!url) return;
  queue_.open_url(url);
  if (debug_level >= 2) debug_log("open_url() - '%s'.\n", queue_.pending_url());
}

void pelk_logfile_urls::deferred_print(const char* text) { queue_.print(text); }

void pelk_logfile_urls::tick() {
  // What the settings could not do (read a file, save at all) is told
  // here: most of it happens before the window exists.
  for (const std::string& notice : kx_config().take_player_notices())
    queue_.print((notice + "\n").c_str());
  std::string text;
  if (queue_.take_text(&text)) {
    session_.start_client_message();
    session_.show_text(text.c_str());
    main_target_.refresh();
  }
  std::string url;
  if (queue_.take_url(&url) && !pelk_http_fork(url.c_str())) browser_failed(url.c_str());
  // An opener that started but then failed gets the same answer as one that
  // could not start; one that worked shows its message, if it has one.
  pelk_opener_outcome outcome;
  while (pelk_http_fork_take_outcome(&outcome)) {
    std::string message;
    bool had_message = false;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (it->ticket != outcome.ticket) continue;
      message = std::move(it->text);
      had_message = true;
      waiting_.erase(it);
      break;
    }
    if (!outcome.ok) {
      browser_failed(outcome.url.c_str());
    } else if (had_message) {
      session_.start_client_message();
      session_.show_text("\n");
      session_.show_text(message.c_str());
      session_.show_text("\n");
      main_target_.refresh();
    }
  }
}

void pelk_logfile_urls::launch_web_page(const char* url, const char* message) {
  if (!url) return;
  unsigned ticket = 0;
  if (!pelk_http_fork(url, &ticket)) {
    browser_failed(url);
    return;
  }
  // An outcome lost to a full report queue must not keep its message forever.
  if (waiting_.size() >= 16) waiting_.erase(waiting_.begin());
  waiting_.push_back(waiting_message{ticket, message ? message : ""});
}

void pelk_logfile_urls::browser_failed(const char* url) { queue_.browser_failed(url); }

// --- the log file -------------------------------------------------------------------

namespace {

std::string file_name_text(const wxString& path) {
  const wxScopedCharBuffer name = path.fn_str();
  return name.data() ? std::string(name.data(), name.length()) : std::string();
}

}  // namespace

void pelk_logfile_urls::menu_save_logfile() {
  const time_t now = time(nullptr);
  struct tm day = {};
  localtime_r(&now, &day);
  const std::string name = pelk_logfile_name(kx_config().get_name(), day.tm_year + 1900,
                                             day.tm_mon + 1, day.tm_mday, PELK_LOGFILE_HTML);
  const std::string folder = pelk_logfile_start_folder(
      system_.logfile_folder(), file_name_text(wxStandardPaths::Get().GetDocumentsDir()),
      file_name_text(wxGetHomeDir()));
  wxFileDialog dialog(
      &parent_, "Save Logfile", wxString(folder.c_str(), *wxConvFileName),
      wxString::FromUTF8(name.c_str()), "Save as HTML|*.html|Save as Plain Text|*.txt",
      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  pelk_name_follows_filter(dialog);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxString path = dialog.GetPath();
  if (save_logfile(path, dialog.GetFilterIndex()))
    system_.set_logfile_folder(pelk_logfile_folder_of(file_name_text(path)));
}

int pelk_logfile_urls::save_logfile(const wxString& path, int filter) {
  pelk_ansi_display_core* display = main_target_.display();
  // The file is named in the file system's own encoding, exactly as the
  // dialog gave it; only the message converts it for the screen.
  const wxScopedCharBuffer file_name = path.fn_str();
  const bool text = filter == 1;
  const int saved =
      display && file_name.data() && *file_name.data()
          ? (text ? display->export_text(file_name.data()) : display->export_html(file_name.data()))
          : 0;
  // The display reads its text as Latin-1; a name outside it is shown in
  // UTF-8 rather than not at all.
  wxScopedCharBuffer shown = path.mb_str(wxConvISO8859_1);
  if (!shown.data() || (!*shown.data() && !path.empty())) shown = path.utf8_str();
  pelk_game_session& s = session_;
  if (saved) {
    s.show_text(text ? "\n\nPlain text log saved to file '" : "\n\nHTML log saved to file '");
    s.show_text(shown.data());
    s.show_text("'.\n\n");
  } else {
    if (debug_level >= 1) debug_log("save_logfile() - '%s' was not saved.\n", shown.data());
    s.show_text("\n\nError - unable to open file '");
    s.show_text(shown.data());
    s.show_text("'.\nLogfile was not saved!\n\n");
  }
  main_target_.refresh();
  return saved;
}
