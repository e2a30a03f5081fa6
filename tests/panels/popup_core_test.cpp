// The popup window record, sizes and positions, names as menu labels and
// settings, and the order Ctrl+digit counts in.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "panels/popup_core.h"

namespace {

// The lines are name, title, size as columns then rows, command, and options. The parses are
// asserted, because the fields are only worth checking after a successful one.
TEST(PopupDefinition, ReadsTheFiveLines) {
  pelk_popup_definition d;
  ASSERT_EQ(pelk_parse_popup_definition("who\nWho list\n40 20\nwho\n", &d), PELK_POPUP_OK);
  EXPECT_EQ(d.name, "who");
  EXPECT_EQ(d.title, "Who list");
  EXPECT_EQ(d.columns, 40);
  EXPECT_EQ(d.rows, 20);
  EXPECT_EQ(d.command, "who");
  EXPECT_FALSE(d.noscroll || d.nowrap || d.menuonly);

  // Options in any order, unknown words ignored, no terminator needed.
  ASSERT_EQ(
      pelk_parse_popup_definition("inv\nInventory\n30 12\ninventory\nfancy menuonly nowrap", &d),
      PELK_POPUP_OK);
  EXPECT_TRUE(d.menuonly);
  EXPECT_TRUE(d.nowrap);
  EXPECT_FALSE(d.noscroll);
  // An empty command line is valid and gives an empty command; only a command line without its
  // newline is an error.
  ASSERT_EQ(pelk_parse_popup_definition("s\nScore\n30 12\n\nnoscroll\n", &d), PELK_POPUP_OK);
  EXPECT_TRUE(d.noscroll);
  EXPECT_EQ(d.command, "");
}

// The first four lines count only once their newline has arrived, so "who" alone fails just like
// an empty payload. The result names the first line that is missing.
TEST(PopupDefinition, EachMissingLineHasItsError) {
  struct {
    const char* payload;
    pelk_popup_parse_result result;
    const char* log;
  } cases[] = {
      {"", PELK_POPUP_NO_NAME, "Error in pelk_popup_manager::create_window(), no name.\n"},
      {"who", PELK_POPUP_NO_NAME, "Error in pelk_popup_manager::create_window(), no name.\n"},
      {"who\nWho list", PELK_POPUP_NO_TITLE,
       "Error in pelk_popup_manager::create_window(), no title.\n"},
      {"who\nWho list\n40 20", PELK_POPUP_NO_SIZE,
       "Error in pelk_popup_manager::create_window(), no size.\n"},
      {"who\nWho list\n40 20\nwho", PELK_POPUP_NO_COMMAND,
       "Error in pelk_popup_manager::create_window(), no command.\n"},
  };
  for (const auto& c : cases) {
    pelk_popup_definition d;
    EXPECT_EQ(pelk_parse_popup_definition(c.payload, &d), c.result) << c.payload;
    EXPECT_STREQ(pelk_popup_parse_error_text(c.result), c.log);
  }
  // Success has no text, so callers must check for null before logging.
  EXPECT_EQ(pelk_popup_parse_error_text(PELK_POPUP_OK), nullptr);
}

// Columns are held to 1 to 400 and rows to 1 to 200. A number that is missing or unreadable
// becomes 1, and one too large for an int still ends at the upper limit instead of wrapping. None
// of these makes the parse fail.
TEST(PopupDefinition, SizesAreClampedAndTheCommandCut) {
  struct {
    const char* size;
    int columns;
    int rows;
  } cases[] = {{"0 -5", 1, 1},    {"99999999999 7", 400, 7}, {"80", 80, 1},
               {"abc def", 1, 1}, {"12 100000", 12, 200},    {"  7   9", 7, 9}};
  for (const auto& c : cases) {
    pelk_popup_definition d;
    std::string payload = std::string("n\nt\n") + c.size + "\ncmd\n";
    ASSERT_EQ(pelk_parse_popup_definition(payload.c_str(), &d), PELK_POPUP_OK);
    EXPECT_EQ(d.columns, c.columns) << c.size;
    EXPECT_EQ(d.rows, c.rows) << c.size;
  }
  pelk_popup_definition d;
  std::string payload = "n\nt\n1 1\n" + std::string(450, 'c') + "\n";
  ASSERT_EQ(pelk_parse_popup_definition(payload.c_str(), &d), PELK_POPUP_OK);
  // An overlong command is cut to 400 characters and the popup is still accepted.
  EXPECT_EQ(d.command.size(), 400u);
}

TEST(PopupGeometry, ClientSizeAndOpeningPosition) {
  int w = 0, h = 0;
  // 40 columns of a 7-pixel font, 20.5 lines of 15 pixels.
  pelk_popup_client_size(40, 20, 7, 15, &w, &h);
  EXPECT_EQ(w, 280);
  EXPECT_EQ(h, 307);
  // Zero columns and rows count as one each: 1.5 lines of 15 pixels are 22.5, cut to 22.
  pelk_popup_client_size(0, 0, 7, 15, &w, &h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 22);

  // The horizontal test is on the window's middle, x + width / 2, which must lie strictly inside
  // the display: -149 + 150 = 1 is kept and -150 + 150 = 0 is not, just as 1279 is kept and 1280
  // is not. Vertically, y may not be negative and more than 20 pixels must remain below it: 1024 -
  // 1003 = 21 passes, 1024 - 1004 = 20 doesn't. A failing coordinate goes to 48 and the other
  // stays as it was.
  struct {
    int x, y, width;
    int want_x, want_y;
  } cases[] = {
      {-500, 100, 300, 48, 100},  // far off the left edge
      {-149, 100, 300, -149, 100}, {-150, 100, 300, 48, 100},
      {1129, 100, 300, 1129, 100}, {1130, 100, 300, 48, 100},  // half of it past the right edge
      {200, -1, 300, 200, 48},     {200, 1003, 300, 200, 1003},
      {200, 1004, 300, 200, 48},  // the title bar would be off the bottom
  };
  for (const auto& c : cases) {
    pelk_popup_position p = pelk_correct_popup_position(c.x, c.y, c.width, 1280, 1024);
    EXPECT_EQ(p.x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.want_y) << c.x << "," << c.y;
    // No case starts at 48, so a changed coordinate is the same thing as a reset one here.
    EXPECT_EQ(p.x_reset, c.want_x != c.x);
    EXPECT_EQ(p.y_reset, c.want_y != c.y);
  }
  // Saved pixel sizes: only positive ones, never beyond the display.
  EXPECT_FALSE(pelk_popup_saved_size_usable(0, 300));
  EXPECT_FALSE(pelk_popup_saved_size_usable(300, -2));
  EXPECT_TRUE(pelk_popup_saved_size_usable(300, 200));
  EXPECT_EQ(pelk_clamp_popup_side(90000, 1280), 1280);
  EXPECT_EQ(pelk_clamp_popup_side(400, 1280), 400);
}

TEST(PopupNames, MenuLabelsAndSavedNames) {
  EXPECT_EQ(pelk_popup_menu_label("who"), "who");
  // A single ampersand in a menu label marks the next letter as its shortcut, so it is doubled to
  // be shown.
  EXPECT_EQ(pelk_popup_menu_label("Q&A"), "Q&&A");
  // A tab would begin an accelerator; other control bytes show as blanks.
  EXPECT_EQ(pelk_popup_menu_label("who\tCtrl+Q"), "who Ctrl+Q");
  EXPECT_EQ(pelk_popup_menu_label(std::string("a\x01z")), "a z");
  // Bytes beyond ASCII become a dot, unlike control bytes, which become blanks. Names with either
  // kind can be shown this way but not saved.
  EXPECT_EQ(pelk_popup_menu_label("caf\xe9"), "caf.");

  EXPECT_TRUE(pelk_popup_name_saveable("who list <2> & more"));
  EXPECT_FALSE(pelk_popup_name_saveable("caf\xe9"));
  EXPECT_FALSE(pelk_popup_name_saveable(std::string("a\x01z")));
}

TEST(PopupList, CtrlDigitOrderAndLookups) {
  pelk_popup_list list;
  // The arguments are the name, whether it is menu-only, the menu id and the key; the lookups
  // below search by each of the last two and by name.
  EXPECT_TRUE(list.add("A", false, 94, 1));
  EXPECT_TRUE(list.add("B", true, 95, 2));
  EXPECT_TRUE(list.add("C", false, 96, 3));
  EXPECT_FALSE(list.add("A", true, 97, 4));  // the same name again: nothing
  ASSERT_EQ(list.size(), 3u);

  // Bar popups newest first, then the menu-only ones.
  const char* order[] = {"C", "A", "B"};
  for (int n = 1; n <= 3; n++) {
    // Asserted because the next line dereferences the result.
    ASSERT_NE(list.at_index(n), nullptr);
    EXPECT_EQ(list.at_index(n)->name, order[n - 1]);
  }
  // Positions count from 1, so 0 and size + 1 are both outside. INT_MIN has to be turned away
  // before 1 is subtracted from it, which would overflow.
  EXPECT_EQ(list.at_index(0), nullptr);
  EXPECT_EQ(list.at_index(4), nullptr);
  EXPECT_EQ(list.at_index(INT_MIN), nullptr);
  ASSERT_EQ(list.bar().size(), 2u);
  EXPECT_EQ(list.bar()[0]->name, "C");

  EXPECT_EQ(list.find_menu_id(95)->name, "B");
  EXPECT_EQ(list.find_menu_id(0), nullptr);
  EXPECT_EQ(list.find_key(3)->name, "C");
  EXPECT_EQ(list.find_name("D"), nullptr);
  list.clear();
  EXPECT_EQ(list.at_index(1), nullptr);
}

// Bar and menu-only popups alternate here, so the cap is shown to hold for both kinds together.
// The shared menu id 0 is no obstacle to adding; names are what must differ.
TEST(PopupList, FullAtTheCapUntilCleared) {
  pelk_popup_list list;
  for (size_t i = 0; i < pelk_popup_list::max_popups; i++) {
    EXPECT_FALSE(list.full());
    EXPECT_TRUE(list.add("p" + std::to_string(i), i % 2 == 0, 0, int(i) + 1));
  }
  EXPECT_TRUE(list.full());
  // Neither kind gets in once the list is full, and a refused popup leaves no trace: the size
  // stays and its name isn't found.
  EXPECT_FALSE(list.add("one more", false, 0, 999));
  EXPECT_FALSE(list.add("one more", true, 0, 999));
  EXPECT_EQ(list.size(), pelk_popup_list::max_popups);
  EXPECT_EQ(list.find_name("one more"), nullptr);
  list.clear();
  EXPECT_TRUE(list.add("one more", false, 0, 1));
}

}  // namespace
