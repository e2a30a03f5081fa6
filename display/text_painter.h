// Painting the scrollback's lines into a panel's back buffer with a glyph
// font. Toolkit-free, so it is tested and measured without a display.
#pragma once

#include "display/text_buffer.h"

class pelk_bitmap;
class pelk_glyph_set;

// The glyph table of a font: each byte's glyph width (0 without a glyph)
// and the height of 'f', one less in compact mode.
pelk_glyph_metrics pelk_metrics_from_glyphs(const pelk_glyph_set& font, int compact_mode);

// Clears the bitmap with the buffer's background and draws the visible lines
// (bottom- or top-anchored), selected runs on the highlight colour, and the
// matches of the buffer's search, when it has one.
void pelk_paint_text(pelk_text_buffer& buffer, pelk_bitmap& bitmap, const pelk_glyph_set& font);

// The same for the newest lines whatever the scroll position: the last line
// at the bitmap's bottom (the lower part of a split display).
void pelk_paint_text_end(pelk_text_buffer& buffer, pelk_bitmap& bitmap, const pelk_glyph_set& font);

// Background of selected text.
extern const pelk_color pelk_selection_color;
// Backgrounds of the search's matches (display/text_search.h) on the page,
// and of its current match, whose text is drawn in pelk_current_match_text.
extern const pelk_color pelk_match_color;
extern const pelk_color pelk_current_match_color;
extern const pelk_color pelk_current_match_text;
