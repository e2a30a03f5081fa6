// The screen reader's copy of the game text: updates applied to a model of
// the text control (the same operations the frame's control performs) must
// leave exactly the last lines shown, the prompt at the end, and nothing
// twice, however the lines arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/reader_text.h"

namespace {

// The control: its whole text, changed only as the update says.
struct control_model {
  std::string text;
  int updates = 0;

  static size_t line_start(const std::string& s, int line) {
    size_t at = 0;
    for (int i = 0; i < line && at != std::string::npos; i++) {
      at = s.find('\n', at);
      if (at != std::string::npos) at++;
    }
    return at == std::string::npos ? s.size() : at;
  }
  void apply(const pelk_reader_update& u) {
    if (u.empty()) return;
    updates++;
    if (u.replace) {
      text = u.text;
      return;
    }
    if (u.drop_tail) text.erase(line_start(text, u.keep_lines));
    if (u.drop_lines) text.erase(0, line_start(text, u.drop_lines));
    text += u.text;
  }
};

std::string numbered(int from, int to) {
  std::string out;
  for (int i = from; i <= to; i++) out += "line " + std::to_string(i) + "\n";
  return out;
}

void add(pelk_reader_text& r, const std::string& line) {
  r.add_line(line.data(), static_cast<int>(line.size()));
}

TEST(ReaderText, KeepsTheLastLinesHoweverTheyArriveInTicks) {
  // Lines per tick; the limit is ten lines.
  const std::vector<std::vector<int>> runs = {
      {3, 3, 3, 3, 3},  // trimmed a little at each tick
      {35},             // a flood in one tick: replaced by its end
      {9, 1, 1, 25, 2},
      {10, 10},
  };
  for (const std::vector<int>& ticks : runs) {
    SCOPED_TRACE(::testing::PrintToString(ticks));
    pelk_reader_text r(10);
    control_model c;
    int n = 0;
    for (int count : ticks) {
      for (int i = 0; i < count; i++) add(r, "line " + std::to_string(++n));
      c.apply(r.take_update());
      EXPECT_EQ(c.text, numbered(std::max(1, n - 9), n));
      EXPECT_EQ(r.shown_lines(), std::min(n, 10));
    }
    EXPECT_EQ(c.updates, static_cast<int>(ticks.size()));  // one change per tick, none in between
    EXPECT_TRUE(r.take_update().empty());
  }
}

TEST(ReaderText, AFloodReachesTheControlEveryFewTicksAndEndsComplete) {
  pelk_reader_text r(100);
  control_model c;
  int n = 0;
  int ticks_with_change = 0;
  auto tick = [&](int lines) {
    for (int i = 0; i < lines; i++) add(r, "line " + std::to_string(++n));
    const int before = c.updates;
    c.apply(r.tick());
    if (c.updates != before) ticks_with_change++;
  };
  // Thirty lines a tick is a flood for a control of 100 lines.
  for (int t = 0; t < 3 * pelk_reader_text::flood_ticks; t++) tick(30);
  EXPECT_EQ(ticks_with_change, 3);
  // When it ends, the last lines arrive within flood_ticks ticks, whole.
  for (int t = 0; t < pelk_reader_text::flood_ticks; t++) tick(0);
  EXPECT_EQ(c.text, numbered(n - 99, n));
  // Normal play changes the control at every tick.
  ticks_with_change = 0;
  for (int t = 0; t < 5; t++) tick(2);
  EXPECT_EQ(ticks_with_change, 5);
  EXPECT_EQ(c.text, numbered(n - 99, n));
}

TEST(ReaderText, PromptShowsAtTheEndUntilItsLineIsComplete) {
  pelk_reader_text r(10);
  control_model c;
  add(r, "Welcome.");
  r.set_partial("By what name", 12);
  c.apply(r.take_update());
  EXPECT_EQ(c.text, "Welcome.\nBy what name");
  r.set_partial("By what name are you known? ", 28);
  c.apply(r.take_update());
  EXPECT_EQ(c.text, "Welcome.\nBy what name are you known? ");
  // The player's answer ends the line; the prompt is not shown twice.
  add(r, "By what name are you known? Bob");
  r.set_partial("", 0);
  c.apply(r.take_update());
  EXPECT_EQ(c.text, "Welcome.\nBy what name are you known? Bob\n");
  // Trimming with a prompt shown keeps both right.
  r.set_partial("> ", 2);
  c.apply(r.take_update());
  for (int i = 1; i <= 12; i++) add(r, "line " + std::to_string(i));
  r.set_partial("> ", 2);
  c.apply(r.take_update());
  EXPECT_EQ(c.text, numbered(3, 12) + "> ");
}

TEST(ReaderText, ClearEmptiesAndTheLimitIsClamped) {
  pelk_reader_text r(3);
  EXPECT_EQ(r.line_limit(), pelk_reader_text::min_lines);
  r.set_line_limit(1 << 30);
  EXPECT_EQ(r.line_limit(), pelk_reader_text::max_lines);
  control_model c;
  add(r, "old");
  c.apply(r.take_update());
  r.clear();
  c.apply(r.take_update());
  EXPECT_EQ(c.text, "");
  add(r, "new");
  c.apply(r.take_update());
  EXPECT_EQ(c.text, "new\n");
}

TEST(ReaderText, TextBecomesReadableUtf8) {
  struct text_case {
    std::string in;
    std::string out;
  };
  const text_case cases[] = {
      {"plain \x07\x1b[0mtext\r", "plain [0mtext"},  // controls go
      {"a\tb\x7f", "a b"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
      {"Latin-1 caf\xe9", "Latin-1 caf\xc3\xa9"},          // a stray byte is its Latin-1 letter
      {"cut \xe2\x82", "cut \xc3\xa2"},                    // a cut sequence: lead as Latin-1
      {"over\xc0\xaf long", "over\xc3\x80\xc2\xaf long"},  // overlong: no slash sneaks in
      {"sur\xed\xa0\x80 rogate", "sur\xc3\xad\xc2\xa0 rogate"},  // surrogates are no text
      {"big\xf4\x90\x80\x80", "big\xc3\xb4"},                    // past U+10FFFF
      {"c1\x85 control", "c1 control"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string out;
    pelk_append_readable(out, c.in.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(out, c.out);
  }
}

TEST(ReaderText, AreaTakesTheLowerThirdOfTheScrollback) {
  struct split_case {
    pelk_rect main;
    int display_height;
  };
  const split_case cases[] = {
      {{10, 20, 600, 600}, 400},
      {{0, 0, 600, 200}, 120},  // at least 80 pixels for the text
      {{0, 0, 600, 100}, 50},   // but never more than half
      {{0, 0, 600, 1}, 1},
  };
  for (const split_case& c : cases) {
    SCOPED_TRACE(c.main.height);
    pelk_rect display, reader;
    pelk_split_reader_area(c.main, &display, &reader);
    EXPECT_EQ(display.x, c.main.x);
    EXPECT_EQ(display.y, c.main.y);
    EXPECT_EQ(display.width, c.main.width);
    EXPECT_EQ(display.height, c.display_height);
    EXPECT_EQ(reader.x, c.main.x);
    EXPECT_EQ(reader.width, c.main.width);
    EXPECT_EQ(reader.y, c.main.y + display.height);
    if (c.main.height > 1) {
      EXPECT_EQ(display.height + reader.height, c.main.height);
    }
  }
}

}  // namespace
