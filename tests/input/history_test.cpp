/*
 * Browses the command history through an in-memory edit view and checks the text, cursor and
 * position left behind. Each test builds its own history, and select_set comes before store
 * because commands go into the selected set. Within a set, slot 0 is blank, slot 1 holds the line
 * being edited, and slot 2 upwards hold commands from newest to oldest. Up and Down move the
 * position through these slots and write to the view they are given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/history.h"

namespace {

// A plain string standing in for the text control.
class fake_view : public pelk_edit_view {
 public:
  // Public, so that a test can place text and cursor directly without going through the history.
  std::string text;
  long cursor = 0;

  std::string get_text() const override { return text; }
  long get_cursor() const override { return cursor; }
  long get_length() const override { return (long)text.size(); }
  void set_text_cursor_end(const std::string& t) override {
    text = t;
    cursor = (long)t.size();
  }
  void set_cursor(long position) override { cursor = position; }
  void clear_text() override {
    text.clear();
    cursor = 0;
  }
  // Replaces the whole text and does not append to it.
  void type(const std::string& t) { set_text_cursor_end(t); }
};

TEST(HistorySets, RepeatedCommandStoredOnceAndBrowsedInOrder) {
  pelk_history_sets h;
  h.select_set(2);
  fake_view v;
  // The second "look" adds no slot, so "north" sits in slot 3, one step above "look".
  for (const char* c : {"north", "look", "look"}) h.store(c);

  h.up(v);
  EXPECT_EQ(v.text, "look");
  h.up(v);
  EXPECT_EQ(v.text, "north");
  h.up(v);  // nothing older
  EXPECT_EQ(v.text, "north");
  h.down(v);
  EXPECT_EQ(v.text, "look");
  h.down(v);  // back to the line being edited (empty)
  EXPECT_EQ(v.text, "");
  h.down(v);  // the blank slot below
  EXPECT_EQ(v.text, "");
  EXPECT_EQ(h.position(), 0);
  v.type("junk");
  h.down(v);  // one more Down clears the input
  EXPECT_EQ(v.text, "");
}

TEST(HistorySets, BrowsingKeepsTheLineBeingEdited) {
  pelk_history_sets h;
  h.select_set(1);
  fake_view v;
  h.store("say hi");
  v.type("half typ");
  h.up(v);
  EXPECT_EQ(v.text, "say hi");
  h.down(v);
  EXPECT_EQ(v.text, "half typ");
}

TEST(HistorySets, DisconnectedSetOffersConnectAndSetsKeepTheirPositions) {
  pelk_history_sets h;
  fake_view v;
  // No set has been selected, so this browses set 0, which offers "connect" without any store.
  h.up(v);
  EXPECT_EQ(v.text, "connect");

  h.select_set(2);
  h.store("kill rat");
  h.store("get all");
  h.up(v);
  h.up(v);
  EXPECT_EQ(v.text, "kill rat");
  EXPECT_EQ(h.position(), 3);

  h.select_set(0);             // disconnect
  EXPECT_EQ(h.position(), 2);  // where set 0 was left
  h.select_set(2);             // next login
  EXPECT_EQ(h.position(), 3);
  h.down(v);
  EXPECT_EQ(v.text, "get all");
}

TEST(HistorySets, DisabledStoresNothing) {
  pelk_history_sets h;
  h.select_set(1);
  h.set_disabled(true);
  h.store("secret password");
  h.set_disabled(false);
  // An unused slot reads as null. The refused command took no slot, so the later "look" lands in
  // slot 2.
  EXPECT_EQ(h.slot(1, 2), nullptr);
  h.store("look");
  ASSERT_NE(h.slot(1, 2), nullptr);
  EXPECT_EQ(*h.slot(1, 2), "look");
}

TEST(HistorySets, OldestFallsOffAfter98Commands) {
  pelk_history_sets h;
  h.select_set(2);
  for (int i = 0; i < 120; i++) h.store("cmd" + std::to_string(i));
  // Slot n holds cmd(121 - n): slot 2 has cmd119 and slot 99 has cmd22, while cmd0 to cmd21 are
  // gone.
  EXPECT_EQ(*h.slot(2, 2), "cmd119");
  EXPECT_EQ(*h.slot(2, 99), "cmd22");
  // Browsing stops at slot 99.
  fake_view v;
  for (int i = 0; i < 200; i++) h.up(v);
  EXPECT_EQ(v.text, "cmd22");
  EXPECT_EQ(h.position(), 99);
}

TEST(HistorySets, MultiLineInputWalksLinesNotHistory) {
  pelk_history_sets h;
  h.select_set(2);
  h.store("older");
  fake_view v;
  // The newlines are at 3 and 7 and the length is 13. Up from 7 must look before the newline it
  // stands on, or it would never leave it. With no newline left, Up goes to 0 and Down to 13.
  v.text = "one\ntwo\nthree";
  struct step {
    bool up;
    long from;
    long to;
  };
  // Up goes to the newline before the character in front of the cursor;
  // Down to the next newline at or after the cursor.
  const step steps[] = {
      {true, 10, 7}, {true, 7, 3},  {true, 3, 0},   {true, 1, 0},
      {false, 0, 3}, {false, 4, 7}, {false, 8, 13},
  };
  for (const auto& s : steps) {
    v.cursor = s.from;
    if (s.up) h.up(v);
    else h.down(v);
    EXPECT_EQ(v.cursor, s.to) << (s.up ? "up" : "down") << " from " << s.from;
    EXPECT_EQ(v.text, "one\ntwo\nthree");
  }
  // Still on the edited line: moving within the text never stepped into the history.
  EXPECT_EQ(h.position(), 1);
}

TEST(HistorySets, MissingEditSlotIsLoggedAndBrowsingStops) {
  pelk_history_sets h;
  h.select_set(2);
  h.store("look");
  h.drop_slot(2, 1);
  fake_view v;
  v.type("x");
  h.up(v);  // slot 1 missing: nothing to browse from
  EXPECT_EQ(v.text, "x");
  h.store("north");  // still stored, then the missing slot is reported
  EXPECT_EQ(*h.slot(2, 2), "north");
}

TEST(HistorySets, RecentListIsOldestFirstAndAtMost19) {
  pelk_history_sets h;
  h.select_set(2);
  for (int i = 1; i <= 25; i++) h.store("c" + std::to_string(i));
  std::vector<std::pair<int, std::string>> lines;
  // The number counts back from the newest, so n goes with c(26 - n): 19 is c7 and 1 is c25.
  h.for_each_recent([&](int n, const std::string& s) { lines.emplace_back(n, s); });
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines.front(), std::make_pair(19, std::string("c7")));
  EXPECT_EQ(lines.back(), std::make_pair(1, std::string("c25")));
}

}  // namespace
