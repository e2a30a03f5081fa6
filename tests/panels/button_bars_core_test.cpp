// Button records, the function-key text split and where the three bars
// place their buttons.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "panels/bar_art.h"
#include "panels/button_bars_core.h"
#include "panels/glyph_set.h"
#include "panels/themes.h"

namespace {

// Glyph blending may land one step short of the text colour.
::testing::AssertionResult near(pelk_color got, pelk_color want) {
  // The tolerance applies to each channel alone: a colour that is 2 off in all three passes, one
  // that is 3 off in a single channel fails.
  if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 &&
      std::abs(got.b - want.b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.r << "," << got.g << "," << got.b << ") is not near (" << want.r << ","
         << want.g << "," << want.b << ")";
}

// The number is reported even for a record that is turned down, while the text stays empty for
// those. Accepted text is the first line that isn't empty, cut to 400 characters:
// "\n\nfirst\nsecond" gives "first". An empty payload is still a SET, with empty text.
TEST(ButtonRecords, FunctionKeys) {
  // Must outlive the table below, which keeps only the pointer from c_str().
  const std::string long_text(500, 'x');
  struct {
    const char* tag;
    const char* payload;
    pelk_fkey_record_kind kind;
    int number;
    std::string text;
  } cases[] = {
      {"bf3", "cast 'magic missile'", PELK_FKEY_SET, 3, "cast 'magic missile'"},
      {"bf1", "\n\nfirst\nsecond", PELK_FKEY_SET, 1, "first"},
      {"bf8", "", PELK_FKEY_SET, 8, ""},
      {"bf2", long_text.c_str(), PELK_FKEY_SET, 2, std::string(400, 'x')},
      {"bf10", "ignored", PELK_FKEY_IGNORE, 10, ""},
      {"bf12", "ignored", PELK_FKEY_IGNORE, 12, ""},
      {"bf13", "x", PELK_FKEY_BOGUS, 13, ""},
      {"bf0", "x", PELK_FKEY_BOGUS, 0, ""},
      {"bf-4", "x", PELK_FKEY_BOGUS, -4, ""},
      // Far past the int range: saturates instead of wrapping to a key.
      {"bf4294967299", "x", PELK_FKEY_BOGUS, INT_MAX, ""},
  };
  for (const auto& c : cases) {
    pelk_fkey_record r = pelk_parse_fkey_record(c.tag, c.payload);
    EXPECT_EQ(r.kind, c.kind) << c.tag;
    EXPECT_EQ(r.number, c.number) << c.tag;
    EXPECT_EQ(r.text, c.text) << c.tag;
  }
}

// The label runs to the first newline and everything after it is the command, so "Quit\nquit\nnow"
// keeps the newline inside "quit\nnow". A missing or empty command turns the record into a CLEAR
// that still carries its label. With a suffix, as in "b3t", the number is read but label and
// command stay empty.
TEST(ButtonRecords, HintButtons) {
  struct {
    const char* tag;
    const char* payload;
    pelk_hint_record_kind kind;
    int number;
    const char* label;
    const char* command;
  } cases[] = {
      {"b5", "Look\nlook", PELK_HINT_SET, 5, "Look", "look"},
      {"b5", "Look", PELK_HINT_CLEAR, 5, "Look", ""},
      {"b5", "Look\n", PELK_HINT_CLEAR, 5, "Look", ""},
      {"b12", "Quit\nquit\nnow", PELK_HINT_SET, 12, "Quit", "quit\nnow"},
      {"b3t", "Look\nlook", PELK_HINT_IGNORE, 3, "", ""},
      {"b13", "Look\nlook", PELK_HINT_BOGUS, 13, "", ""},
      {"b99999999999", "Look\nlook", PELK_HINT_BOGUS, INT_MAX, "", ""},
  };
  // The payload is part of the first message because several rows share the tag b5.
  for (const auto& c : cases) {
    pelk_hint_record r = pelk_parse_hint_record(c.tag, c.payload);
    EXPECT_EQ(r.kind, c.kind) << c.tag << " " << c.payload;
    EXPECT_EQ(r.number, c.number) << c.tag;
    EXPECT_EQ(r.label, c.label) << c.tag;
    EXPECT_EQ(r.command, c.command) << c.tag;
  }
}

// Leading spaces and tabs are skipped before the check for two slashes in a row, so indenting a
// line doesn't hide a command.
TEST(ButtonRecords, ServerLinesNeverRunClientCommands) {
  for (const char* line : {"//quit", "//debugfilename /tmp/x", "  //cclear", "\t//echo hi", "//"})
    EXPECT_TRUE(pelk_is_client_command(line)) << line;
  // Slashes count only at the start of the line and side by side: "say //quit" has a word before
  // them, "/ /quit" has a space between.
  for (const char* line : {"look", "say //quit", "/ /quit", "/", "", "kxping"})
    EXPECT_FALSE(pelk_is_client_command(line)) << line;
}

TEST(FunctionKeyText, SplitsToTheButtonWidth) {
  pelk_glyph_set font;
  // Every glyph is 10 wide, so "ab cd ef" breaks after "ab cd" (50 pixels, a sixth character would
  // need 60), and the blank at the break is dropped. In "ab  cdefg" the fifth character falls
  // inside the second word, so the break moves back and both blanks go.
  font.fill_block_glyphs(10, 12);
  // 52 pixels hold five 10-pixel characters.
  struct {
    const char* text;
    const char* line1;
    const char* line2;
  } cases[] = {
      {"abc", "abc", ""},
      {"abcde", "abcde", ""},
      {"ab cd ef", "ab cd", "ef"},
      {"ab  cdefg", "ab", "cdefg"},
      // A first word longer than the button: cut, the rest from after it.
      {"abcdefgh ij", "abcde", " ij"},
      // Trailing blanks of the second line go (up to three).
      {"abcdefgh xy    ", "abcde", " xy"},
      // A leading blank: the search back stops at the start of the text.
      {" abcdefgh", "", "abcde"},
      {"a\tb", "a b", ""},
  };
  for (const auto& c : cases) {
    pelk_fkey_lines l = pelk_split_fkey_text(font, c.text, 52);
    EXPECT_EQ(l.line1, c.line1) << "'" << c.text << "'";
    EXPECT_EQ(l.line2, c.line2) << "'" << c.text << "'";
  }
}

TEST(ButtonPlacement, HintBlocksOpenWithAGap) {
  // The empty braces set the other entries to false; only the buttons switched on below take part
  // in the layout.
  bool enabled[pelk_hint_count] = {};
  enabled[0] = enabled[1] = enabled[4] = true;
  pelk_rect r[pelk_hint_count];
  // Starting at 134, a 16-pixel gap puts button 0 at 150, and a step of 33 (26 high plus 7) puts
  // button 1 at 183. Buttons 2 and 3 are off and take no room, so the next slot would be 216;
  // button 4 opens a new block and adds another 16, which gives 232. The result matches the three
  // enabled buttons.
  EXPECT_EQ(pelk_hint_layout(900, 134, enabled, r), 3);
  EXPECT_EQ(r[0], (pelk_rect{900, 150, 97, 26}));
  EXPECT_EQ(r[1], (pelk_rect{900, 183, 97, 26}));
  EXPECT_EQ(r[4], (pelk_rect{900, 232, 97, 26}));
}

// A function key is 5 pixels smaller than the bar height, 46 giving 41, and the step is the size
// plus 3. With a height of 2 the size would be negative, so it is held at 1 and the step becomes
// 4: key 1 sits at 3 + 4 = 7. The popup bar uses a margin of 4: 39-pixel buttons, 43 apart.
TEST(ButtonPlacement, FunctionKeysPopupBarAndDirectionPad) {
  EXPECT_EQ(pelk_fkey_rect(10, 500, 46, 0), (pelk_rect{13, 503, 41, 41}));
  EXPECT_EQ(pelk_fkey_rect(10, 500, 46, 7), (pelk_rect{13 + 7 * 44, 503, 41, 41}));
  EXPECT_EQ(pelk_fkey_rect(0, 0, 2, 1), (pelk_rect{7, 3, 1, 1}));
  EXPECT_EQ(pelk_popup_bar_rect(368, 500, 46, 0), (pelk_rect{372, 504, 39, 39}));
  EXPECT_EQ(pelk_popup_bar_rect(368, 500, 46, 2), (pelk_rect{372 + 86, 504, 39, 39}));

  // Rows follow the index order of pelk_direction_defs, so the table needs one for each direction.
  // The compass buttons step by 33, which is 31 plus a gap of 2; Up and Down share the top row
  // with a 1-pixel gap, 100 + 48 + 1 = 149.
  struct {
    const char* label;
    pelk_rect r;
  } pad[] = {{"NW", {100, 33, 31, 31}}, {"N", {133, 33, 31, 31}},   {"NE", {166, 33, 31, 31}},
             {"W", {100, 66, 31, 31}},  {"Out", {133, 66, 31, 31}}, {"E", {166, 66, 31, 31}},
             {"SW", {100, 99, 31, 31}}, {"S", {133, 99, 31, 31}},   {"SE", {166, 99, 31, 31}},
             {"Up", {149, 0, 48, 31}},  {"Down", {100, 0, 48, 31}}};
  for (int i = 0; i < pelk_direction_count; i++) {
    EXPECT_STREQ(pelk_direction_defs[i].label, pad[i].label);
    EXPECT_EQ(pelk_direction_rect(100, 0, i), pad[i].r) << pad[i].label;
  }
}

TEST(DirectionPad, ExitsLightTheirButtons) {
  // North and east: N, E and Out lit, the rest dim.
  const int exits = 1 | 4;
  // NE must stay dim here: having both a north and an east exit doesn't count as a north-east one.
  for (int i = 0; i < pelk_direction_count; i++) {
    const std::string label = pelk_direction_defs[i].label;
    EXPECT_EQ(pelk_direction_lit(i, exits), label == "N" || label == "E" || label == "Out")
        << label;
  }
  // The exit bit isn't the button index: button 9 answers to 256, which is bit 8, and button 10 to
  // bit 9.
  EXPECT_TRUE(pelk_direction_lit(9, 256));   // Up
  EXPECT_TRUE(pelk_direction_lit(10, 512));  // Down
  EXPECT_STREQ(pelk_direction_defs[2].command, "neast");
}

TEST(FunctionKeyArt, TextOnlyWhileActive) {
  // Both art tests do this themselves so that each can run alone; it therefore has to stand being
  // called again in one process.
  create_themes();
  pelk_glyph_set font;
  font.fill_block_glyphs(4, 6);
  const pelk_color* k = button_theme_for_value(1)->colors;
  pelk_bitmap on[PELK_IMAGE_COUNT], off[PELK_IMAGE_COUNT];
  render_fkey_images(*button_theme_for_value(1), font, font, 3, "kick", "", true, 41, 41, on);
  // Differs from the call above only in the active flag, so any difference between the two sets of
  // images comes from that flag.
  render_fkey_images(*button_theme_for_value(1), font, font, 3, "kick", "", false, 41, 41, off);
  // Line 1 starts at (2, caption height): text colour there while active,
  // the inactive face otherwise.
  EXPECT_TRUE(near(on[PELK_IMAGE_UP].GetPixelColor(3, 10), k[4]));
  EXPECT_EQ(off[PELK_IMAGE_UP].GetPixelColor(3, 10), k[24]);
  // "kick" is 16 pixels wide from x = 2 and the second line is empty, so this point lies clear of
  // the text and shows the plain face.
  EXPECT_EQ(on[PELK_IMAGE_UP].GetPixelColor(20, 20), k[3]);
  // The caption is white in every state.
  EXPECT_TRUE(near(off[PELK_IMAGE_DISABLED].GetPixelColor(3, 3), pelk_color(255, 255, 255)));
}

TEST(ChannelTabArt, LooksOfTheThreeStates) {
  create_themes();
  pelk_glyph_set font;
  font.fill_block_glyphs(4, 6);
  const pelk_color* k = button_theme_for_value(1)->colors;
  pelk_bitmap tab[PELK_IMAGE_COUNT];
  // The label is 24 by 6 pixels centred on a 60 by 16 tab, covering about x 18 to 42 and y 5 to
  // 11. That is why (30, 8) samples text and (5, 14) samples the fill. DOWN holds the unread look,
  // UP the selected one and DISABLED the idle one.
  render_channel_tab_images(*button_theme_for_value(1), font, "gossip", 60, 16, tab);
  // Fill, label centre and border of unread, selected and idle.
  EXPECT_EQ(tab[PELK_IMAGE_DOWN].GetPixelColor(5, 14), k[18]);
  EXPECT_TRUE(near(tab[PELK_IMAGE_DOWN].GetPixelColor(30, 8), pelk_color(255, 0, 0)));
  EXPECT_EQ(tab[PELK_IMAGE_DOWN].GetPixelColor(1, 5), pelk_color(128, 128, 128));
  EXPECT_EQ(tab[PELK_IMAGE_UP].GetPixelColor(5, 14), k[3]);
  EXPECT_TRUE(near(tab[PELK_IMAGE_UP].GetPixelColor(30, 8), k[4]));
  EXPECT_EQ(tab[PELK_IMAGE_UP].GetPixelColor(58, 5), pelk_color(255, 255, 255));
  EXPECT_TRUE(near(tab[PELK_IMAGE_DISABLED].GetPixelColor(30, 8), pelk_color(192, 192, 192)));
  // The corner pixel lies outside the outline, which is already present at (2, 1).
  EXPECT_EQ(tab[PELK_IMAGE_UP].GetPixelColor(0, 0), pelk_color(0, 0, 0));
  EXPECT_EQ(tab[PELK_IMAGE_UP].GetPixelColor(2, 1), pelk_color(255, 255, 255));

  // The frame under a tab at 10..70 leaves a gap on the top edge.
  pelk_bitmap frame(200, 50);
  // Cleared to black first so that the gap can be recognised as pixels the frame drawing left
  // alone.
  frame.Clear(pelk_color(0, 0, 0));
  draw_channel_display_frame(frame, 200, 50, 10, 70, pelk_color(128, 128, 128),
                             pelk_color(255, 255, 255));
  EXPECT_EQ(frame.GetPixelColor(5, 0), pelk_color(255, 255, 255));
  EXPECT_EQ(frame.GetPixelColor(40, 0), pelk_color(0, 0, 0));
  EXPECT_EQ(frame.GetPixelColor(100, 0), pelk_color(255, 255, 255));
  EXPECT_EQ(frame.GetPixelColor(100, 48), pelk_color(128, 128, 128));
}

}  // namespace
