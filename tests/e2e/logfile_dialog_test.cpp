// The save dialog's suggested name follows the filter the player picks.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/wx.h>

#include <string>

#include "app/logfile_dialog.h"
#include "tests/gui_pump.h"

namespace {

// Asks the GTK chooser behind the dialog for the text in its name field. GTK hands over an
// allocated string, so it is copied before g_free; null becomes an empty string.
std::string current_name(wxFileDialog& dialog) {
  gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog.GetHandle()));
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

TEST(LogfileDialog, NameFollowsTheFilter) {
  struct row {
    const char* given;
    int filter;
    const char* want;
  };
  // Filter indexes count from 0 in the wildcard's order, so 1 is plain text: the first row must go
  // from .html to .txt.
  const row rows[] = {
      {"vornhold-Tester-2027-01-03.html", 1, "vornhold-Tester-2027-01-03.txt"},
      {"vornhold-Tester-2027-01-03.txt", 0, "vornhold-Tester-2027-01-03.html"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.given);
    wxFileDialog dialog(nullptr, "Save Logfile", "", wxString::FromUTF8(r.given),
                        "Save as HTML|*.html|Save as Plain Text|*.txt", wxFD_SAVE);
    pelk_name_follows_filter(dialog);
    // Attaching alone must leave the given name untouched.
    ASSERT_EQ(current_name(dialog), r.given);
    dialog.SetFilterIndex(r.filter);
    // The rename may land after SetFilterIndex returns, hence the polling.
    EXPECT_TRUE(wait_until([&] { return current_name(dialog) == r.want; }, 2000))
        << current_name(dialog);
  }
}

}  // namespace
