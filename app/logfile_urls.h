// The main frame's messages that wait for the next tick and its ways out to
// files and the browser: deferred client text, web addresses opened through
// the browser opener (with the "Sorry" text when it fails), and File > Save
// Logfile.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

#include "app/core/deferred_output.h"

class wxWindow;
class pelk_display_target;
class pelk_game_session;
class kx_system_config;

class pelk_logfile_urls {
 public:
  // parent: the frame, owner of the file dialog; system keeps the folder
  // the last log file went to.
  pelk_logfile_urls(wxWindow& parent, pelk_game_session& session, pelk_display_target& main_target,
                    kx_system_config& system);

  // The next tick asks the system to show url.
  void open_url(const char* url);
  // Shown as one client message on the next tick.
  void deferred_print(const char* text);
  // Asks the browser to open url; once its opener has worked shows "\n",
  // message, "\n", otherwise only the deferred "Sorry" text.
  void launch_web_page(const char* url, const char* message);
  // Main tick: the deferred text, then the pending address and how the
  // openers went since.
  void tick();

  // File > Save Logfile: the save dialog (suggesting a name of the
  // character and the day, in the folder used last time), then
  // save_logfile with its choice.
  void menu_save_logfile();
  // Saves the main scrollback to path (as the dialog gave it) in the
  // dialog's filter format (0 HTML, 1 plain text) and tells the player how
  // it went on the main display. 1 saved, 0 not.
  int save_logfile(const wxString& path, int filter);

  const pelk_deferred_output& queue() const { return queue_; }

 private:
  // Queues the "Sorry" text for the next tick.
  void browser_failed(const char* url);

  wxWindow& parent_;
  pelk_game_session& session_;
  pelk_display_target& main_target_;
  kx_system_config& system_;
  pelk_deferred_output queue_;
  // The messages of started openers, shown when theirs has worked.
  struct waiting_message {
    unsigned ticket;
    std::string text;
  };
  std::vector<waiting_message> waiting_;
};
