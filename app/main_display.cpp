#include "app/main_display.h"

#include <wx/clipbrd.h>
#include <wx/wx.h>

#include "display/ansi_display_core.h"
#include "display/text_buffer.h"
#include "panels/font.h"
#include "support/strings.h"

namespace {

// Stand-in until the scrollback window is built: keeps the text in a real
// buffer and interpreter so the protocol runs end to end, draws black.
class plain_main_display : public wxWindow {
 public:
  explicit plain_main_display(wxWindow* parent)
      : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, "main display"),
        core_(&buffer_) {
    SetBackgroundColour(*wxBLACK);
    buffer_.set_owner_display(&core_);
  }
  pelk_ansi_display_core& core() { return core_; }
  pelk_text_buffer& buffer() { return buffer_; }

 private:
  pelk_text_buffer buffer_;
  pelk_ansi_display_core core_;
};

}  // namespace

wxWindow* create_main_display(wxWindow* parent, pelk_ansi_display_core** core) {
  auto* d = new plain_main_display(parent);
  if (core) *core = &d->core();
  return d;
}

void pelk_main_display_set_dimensions(wxWindow* display, int x, int y, int width, int height) {
  if (!display) return;
  display->SetSize(x, y, width, height);
  static_cast<plain_main_display*>(display)->buffer().set_client_size(width, height);
}

void pelk_main_display_set_font(wxWindow* display, pelk_font& font) {
  (void)display;
  (void)font;
}

void pelk_main_display_set_scrollbar_shown(wxWindow* display, bool shown) {
  (void)display;
  (void)shown;
}

bool pelk_main_display_get_clipboard(std::string* text) {
  if (!text) return false;
  text->clear();
  if (!wxTheClipboard->Open()) return false;
  wxTextDataObject data;
  bool ok = wxTheClipboard->GetData(data);
  wxTheClipboard->Close();
  if (!ok) return false;
  const wxString value = data.GetText();  // the UTF-8 buffer may point into it
  wxScopedCharBuffer utf8 = value.utf8_str();
  to_program_text(utf8.data(), utf8.length(), *text);
  return true;
}

bool pelk_main_display_set_clipboard(const std::string& text) {
  if (!wxTheClipboard->Open()) return false;
  bool ok = wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.c_str())));
  wxTheClipboard->Close();
  return ok;
}
