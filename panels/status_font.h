// The font the status panels draw their text with: the button font, or an
// empty glyph set while the fonts are not made yet (tests without them).
#pragma once

class pelk_glyph_set;

const pelk_glyph_set& status_panel_font();
