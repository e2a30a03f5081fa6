// Font descriptions as the character records keep them: the toolkit's
// native font description text and a point size.
#pragma once

#include <string>

class wxFont;
class KxConfig;

// A font from a stored description with the given point size. False (and
// out untouched) when the description does not parse.
bool kx_font_from_description(const char* description, int point_size, wxFont& out);
// The font's native description as program text.
std::string kx_font_description(const wxFont& font);
// KxConfig::set_main_font / set_button_font from a toolkit font.
void kx_store_main_font(KxConfig& config, const wxFont& font);
void kx_store_button_font(KxConfig& config, const wxFont& font);
