// Pixel art of the channel tabs, their page boxes, the channel display's
// frame and the function-key buttons: pure drawing into pelk_bitmaps from
// the button theme, so every look is tested without a window.
#pragma once

#include "panels/bitmap.h"
#include "panels/drawing.h"

class pelk_glyph_set;
struct pelk_button_theme;

// The five state images of a channel tab: unread (down, down-hover),
// selected (up, up-hover) and idle (disabled).
void render_channel_tab_images(const pelk_button_theme& theme, const pelk_glyph_set& font,
                               const char* label, int w, int h,
                               pelk_bitmap images[PELK_IMAGE_COUNT], int scale = 1);

// The five state images of a page box or the page button: up and up-hover
// show the second page's mark, the others the first page's.
void render_channel_paging_images(const pelk_button_theme& theme, int w, int h,
                                  pelk_bitmap images[PELK_IMAGE_COUNT], int scale = 1);

// Frame of a channel display W by H whose tab spans tab_x..tab_end (both 1
// without a tab): the gap under the tab joins tab and display.
void draw_channel_display_frame(pelk_bitmap& bitmap, int W, int H, int tab_x, int tab_end,
                                pelk_color inner, pelk_color outer);

// The five state images of function key number (1..8): its caption in the
// small font, and while active the two text lines in the button font.
// Every image of these is w by h of scale device pixels per pixel.
void render_fkey_images(const pelk_button_theme& theme, const pelk_glyph_set& small_font,
                        const pelk_glyph_set& button_font, int number, const char* line1,
                        const char* line2, bool active, int w, int h,
                        pelk_bitmap images[PELK_IMAGE_COUNT], int scale = 1);
