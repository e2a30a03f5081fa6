// The system clipboard as the scrollback and the input line use it.
#include <wx/clipbrd.h>
#include <wx/log.h>
#include <wx/wx.h>

#include "display/textctrl.h"
#include "support/debug_log.h"
#include "support/platform.h"
#include "support/strings.h"

namespace {
// Another program may hold the clipboard, so both functions retry: 300 tries 10 ms apart block the
// caller for about three seconds before giving up.
constexpr int clipboard_attempts = 300;
constexpr int clipboard_retry_ms = 10;
}  // namespace

void set_clipboard_data(const std::string& text) {
  wxLogNull quiet;  // the toolkit would report each failed attempt in a dialog
  for (int attempt = 0; attempt < clipboard_attempts; attempt++) {
    if (wxTheClipboard->Open()) {
      wxString s = wxString::FromUTF8(text.data(), text.size());
      // FromUTF8 yields an empty string for malformed input; the bytes are then taken as one
      // character each.
      if (s.empty() && !text.empty()) s = wxString::From8BitData(text.data(), text.size());
      // The clipboard takes ownership of the data object, so it is not deleted here.
      wxTheClipboard->SetData(new wxTextDataObject(s));
      wxTheClipboard->Close();
      return;
    }
    sleep_ms(clipboard_retry_ms);
  }
  if (debug_level >= 2) debug_log("Error in set_clipboard_data(), unable to open clipboard.\n");
}

// Returns 1 after a successful read, or 0 with text left empty when the clipboard stays busy or
// offers no text.
int get_clipboard_data(std::string& text) {
  text.clear();
  wxLogNull quiet;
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
    // Closed before ok is tested, so a failed read also releases it.
    wxTheClipboard->Close();
    if (!ok) return 0;
    wxString received = data.GetText();
    std::string utf8 = received.utf8_string();
    to_program_text(utf8.data(), utf8.size(), text);
    return 1;
  }
  if (debug_level >= 2) debug_log("Error in get_clipboard_data(), unable to open clipboard.\n");
  return 0;
}
