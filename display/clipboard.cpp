// The system clipboard and the X11 primary selection as the scrollback and
// the input line use them.
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/wx.h>

#include "display/textctrl.h"
#include "support/debug_log.h"
#include "support/platform.h"
#include "support/strings.h"

namespace {
// At most 300 tries with 10 ms of sleep after each, so a clipboard held elsewhere blocks the
// caller for about three seconds before it gives up.
constexpr int clipboard_attempts = 300;
constexpr int clipboard_retry_ms = 10;

// Points the toolkit's clipboard at the primary selection for one call;
// everything else keeps using the clipboard proper.
class selection_choice {
 public:
  explicit selection_choice(bool primary) : primary_(primary) {
    if (primary_) wxTheClipboard->UsePrimarySelection(true);
  }
  // Runs on every way out of the caller, so an early return cannot leave the toolkit on the
  // primary selection. It switches to the clipboard proper, not to an earlier state, so an inner
  // choice would end an outer one.
  ~selection_choice() {
    if (primary_) wxTheClipboard->UsePrimarySelection(false);
  }
  selection_choice(const selection_choice&) = delete;
  selection_choice& operator=(const selection_choice&) = delete;

 private:
  bool primary_;
};

void put_text(const std::string& text, bool primary, const char* who) {
  wxLogNull quiet;  // the toolkit would report each failed attempt in a dialog
  selection_choice choice(primary);
  for (int attempt = 0; attempt < clipboard_attempts; attempt++) {
    if (wxTheClipboard->Open()) {
      wxString s = wxString::FromUTF8(text.data(), text.size());
      // FromUTF8 gives an empty string for invalid UTF-8; each byte then becomes one character, so
      // a lone 0xE9 still gets through.
      if (s.empty() && !text.empty()) s = wxString::From8BitData(text.data(), text.size());
      // The clipboard owns the data object from here on; it must not be deleted.
      wxTheClipboard->SetData(new wxTextDataObject(s));
      wxTheClipboard->Close();
      return;
    }
    sleep_ms(clipboard_retry_ms);
  }
  if (debug_level >= 2) debug_log("Error in %s(), unable to open clipboard.\n", who);
}

// Gives 1 after converting the text, or 0 with text left empty. Only a failed open is tried again;
// an open clipboard without text ends the call at once.
int take_text(std::string& text, bool primary, const char* who) {
  text.clear();
  wxLogNull quiet;
  selection_choice choice(primary);
  for (int attempt = 0; attempt < clipboard_attempts; attempt++) {
    if (!wxTheClipboard->Open()) {
      sleep_ms(clipboard_retry_ms);
      continue;
    }
    if (!wxTheClipboard->IsSupported(wxDF_TEXT) && !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
      wxTheClipboard->Close();
      return 0;
    }
    wxTextDataObject data;
    bool ok = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (!ok) return 0;
    wxString received = data.GetText();
    std::string utf8 = received.utf8_string();
    to_program_text(utf8.data(), utf8.size(), text);
    return 1;
  }
  if (debug_level >= 2) debug_log("Error in %s(), unable to open clipboard.\n", who);
  return 0;
}

}  // namespace

void set_clipboard_data(const std::string& text) { put_text(text, false, "set_clipboard_data"); }

int get_clipboard_data(std::string& text) { return take_text(text, false, "get_clipboard_data"); }

void set_primary_selection(const std::string& text) {
  put_text(text, true, "set_primary_selection");
}

int get_primary_selection(std::string& text) {
  return take_text(text, true, "get_primary_selection");
}
