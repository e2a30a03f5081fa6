// File > Save Logfile: the main scrollback saved as an HTML page or as
// plain text, and the player told where it went.
#include <wx/filedlg.h>
#include <wx/wx.h>

#include "app/main_frame.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

void pelk_mw::menu_save_logfile() {
  wxFileDialog dialog(this, "Save Logfile", "", "", "Save as HTML|*.html|Save as Plain Text|*.txt",
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return;
  save_logfile(dialog.GetPath(), dialog.GetFilterIndex());
}

int pelk_mw::save_logfile(const wxString& path, int filter) {
  pelk_ansi_display_core* display = main_target_.display();
  // The file is named in the file system's own encoding, exactly as the
  // dialog gave it; only the message converts it for the screen.
  const wxScopedCharBuffer file_name = path.fn_str();
  const bool text = filter == 1;
  const int saved = display && file_name.data() && *file_name.data()
                        ? (text ? display->export_text(file_name.data()) : display->export_html(file_name.data()))
                        : 0;
  // The display reads its text as Latin-1; a name outside it is shown in
  // UTF-8 rather than not at all.
  wxScopedCharBuffer shown = path.mb_str(wxConvISO8859_1);
  if (!shown.data() || (!*shown.data() && !path.empty())) shown = path.utf8_str();
  pelk_game_session& s = *session_;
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
