/*
 * Turns fonts into stored description text plus a point size, and back again. Both store functions
 * go through kx_font_description, and loading parses the text before it applies the size.
 */
#include "config/wx_fonts.h"

#include <wx/font.h>

#include "config/kx_config.h"
#include "support/strings.h"

bool kx_font_from_description(const char* description, int point_size, wxFont& out) {
  if (!description || !*description) return false;
  wxFont font;
  if (!font.SetNativeFontInfo(wxString::FromUTF8(description)) || !font.IsOk()) return false;
  // With 0 or a negative size the font keeps the size given by its description.
  if (point_size > 0) font.SetPointSize(point_size);
  out = font;
  return true;
}

std::string kx_font_description(const wxFont& font) {
  if (!font.IsOk()) return std::string();
  // The string must outlive the buffer read from it.
  const wxString description = font.GetNativeFontInfoDesc();
  const wxScopedCharBuffer utf8 = description.utf8_str();
  std::string text;
  to_program_text(utf8.data(), utf8.length(), text);
  return text;
}

void kx_store_main_font(KxConfig& config, const wxFont& font) {
  // An invalid font is ignored, so the one already in config stays.
  if (!font.IsOk()) return;
  config.set_main_font(kx_font_description(font).c_str(), font.GetPointSize());
}

void kx_store_button_font(KxConfig& config, const wxFont& font) {
  if (!font.IsOk()) return;
  config.set_button_font(kx_font_description(font).c_str(), font.GetPointSize());
}
