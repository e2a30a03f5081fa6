// The line tap: what the listeners of a display see of each line shown,
// whatever the pieces the stream arrived in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/ansi_display_core.h"
#include "display/ansi_palette.h"
#include "tests/display/test_support.h"

namespace {

// Each line as "origin|rrggbb:text|rrggbb:text" ("+cut" when cut).
class recording_listener : public pelk_line_listener {
 public:
  // One entry per line_shown call, in order of arrival. It stays until a test clears it, so a test
  // that loops has to empty it between rounds.
  std::vector<std::string> lines;
  std::vector<std::string> hidden;
  int clears = 0;

  void line_shown(const pelk_shown_line& line) override {
    std::string s = std::to_string(line.origin);
    for (int i = 0; i < line.piece_count; ++i) {
      // Six hex digits and the terminating NUL need seven of the eight bytes.
      char color[8];
      snprintf(color, sizeof color, "%06x", line.pieces[i].rgb);
      // A piece is an offset and a length into the text of the whole line, so its string is built
      // from both and not read up to a NUL.
      s += std::string("|") + color + ":" +
           std::string(line.text + line.pieces[i].offset, line.pieces[i].length);
    }
    if (line.cut) s += "+cut";
    lines.push_back(s);
  }
  void line_hidden(const char* text, int length) override { hidden.emplace_back(text, length); }
  void display_cleared() override { ++clears; }
};

class LineTap : public ::testing::Test {
 protected:
  // The listener is attached before any text is fed, so it records from the first line on. The
  // buffer is declared before the display because the display is constructed with its address.
  void SetUp() override {
    ansi_select_palette(PALETTE_DEFAULT);
    set_up_buffer(text, 100000, 200);
    display.line_tap().add_listener(&listener);
  }
  void feed(const std::string& s) { display.display_ansi_text(s.data(), (int)s.size()); }

  pelk_text_buffer text;
  pelk_ansi_display_core display{&text};
  recording_listener listener;
};

// The cut runs over every position, so it also falls inside the escape sequences and between \r
// and \n. At 0 and at stream.size() one of the two feeds is empty.
TEST_F(LineTap, LinesArriveWholeWithTheirColoursHoweverTheStreamIsCut) {
  const std::string stream = "one \x1b[1m\x1b[31mred\x1b[0m end\n\ntwo\r\nthree";
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    SCOPED_TRACE(cut);
    listener.lines.clear();
    // Each round leaves "three" without a newline. Clearing drops it, or the next round would
    // start with "threeone".
    display.clear();
    feed(stream.substr(0, cut));
    feed(stream.substr(cut));
    // The blank line arrives as an origin with no pieces, the \r is not part of "two", and "three"
    // is missing because no newline has ended it.
    const std::vector<std::string> want = {"1|a0a0a0:one |ff5555:red|a0a0a0: end", "1",
                                           "1|a0a0a0:two"};
    EXPECT_EQ(listener.lines, want);
    const pelk_shown_line prompt = display.line_tap().pending();
    EXPECT_EQ(std::string(prompt.text, prompt.length), "three");
  }
}

// Fed text has origin 1 and add_text has origin 2. The newline that ends the prompt comes from
// add_text, yet the prompt keeps origin 1, so the line break does not count towards the origin.
TEST_F(LineTap, TheProgramsOwnTextIsMarkedAsSuch) {
  feed("prompt> ");
  display.add_text("\n>look<\n");
  feed("A room.\n");
  const std::vector<std::string> want = {"1|a0a0a0:prompt> ", "2|a0a0a0:>look<",
                                         "1|a0a0a0:A room."};
  EXPECT_EQ(listener.lines, want);
}

TEST_F(LineTap, EachPieceKnowsWhereItCameFrom) {
  // The echo of a command ends without a newline; the answer follows on
  // its line, in the same colour, yet stays a piece of its own.
  display.add_text("\n>look<");
  feed("A room.\n");
  // The line's origin combines those of its pieces as bits: 1 | 2 = 3.
  ASSERT_EQ(listener.lines.back(), "3|a0a0a0:>look<|a0a0a0:A room.");
  // The last line's pieces, as the listener saw them.
  struct piece_listener : pelk_line_listener {
    std::vector<int> origins;
    void line_shown(const pelk_shown_line& line) override {
      origins.clear();
      for (int i = 0; i < line.piece_count; ++i) origins.push_back(line.pieces[i].origin);
    }
  } pieces;
  // Both listeners are attached for this line. The local one is removed before it goes out of
  // scope, as the tap was given its address.
  display.line_tap().add_listener(&pieces);
  display.add_text("\n>look<");
  feed("A room.\n");
  display.line_tap().remove_listener(&pieces);
  EXPECT_EQ(pieces.origins, (std::vector<int>{pelk_origin_client, pelk_origin_server}));
}

TEST_F(LineTap, ALongLineIsCutNotGrownAndTheNextLineIsWhole) {
  // The 100 letters beyond max_line are dropped and do not spill into the next line. The expected
  // size is the prefix, max_line letters and the four of "+cut".
  feed(std::string(pelk_line_assembler::max_line + 100, 'x') + "\nnext\n");
  ASSERT_EQ(listener.lines.size(), 2u);
  EXPECT_EQ(listener.lines[0].size(),
            std::string("1|a0a0a0:").size() + pelk_line_assembler::max_line + 4);
  EXPECT_EQ(listener.lines[1], "1|a0a0a0:next");
}

TEST_F(LineTap, ClearDropsThePendingLineAndHiddenLinesReachTheListeners) {
  feed("half a line");
  display.clear();
  EXPECT_EQ(listener.clears, 1);
  feed("whole\n");
  display.line_tap().report_hidden("gagged", 6);
  // Had the pending text survived the clear, this would read "half a linewhole".
  EXPECT_EQ(listener.lines, std::vector<std::string>{"1|a0a0a0:whole"});
  EXPECT_EQ(listener.hidden, std::vector<std::string>{"gagged"});
  display.line_tap().remove_listener(&listener);
  feed("unheard\n");
  EXPECT_EQ(listener.lines.size(), 1u);
}

}  // namespace
