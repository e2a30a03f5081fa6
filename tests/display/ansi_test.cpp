// The ANSI interpreter: colours, attributes, palettes, the render list and
// suspended updates, checked on the chunks that reach the text buffer.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/ansi_display_core.h"
#include "display/ansi_palette.h"
#include "tests/display/test_support.h"

namespace {

class AnsiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ansi_select_palette(PALETTE_DEFAULT);
    set_up_buffer(text, 100000, 200);  // no wrapping, 20 visible lines
  }
  void TearDown() override { ansi_select_palette(PALETTE_DEFAULT); }
  void feed(const std::string& s) { display.display_ansi_text(s.data(), (int)s.size()); }
  std::string runs(int line = 0) { return colored_runs(text, line); }

  pelk_text_buffer text;
  pelk_ansi_display_core display{&text};
};

TEST_F(AnsiTest, ColoursOfSequences) {
  struct ansi_case {
    const char* name;
    std::string input;
    const char* runs;
  };
  const std::vector<ansi_case> cases = {
      {"plain text is normal white", "hi", "a0a0a0:hi"},
      {"bright red", "\x1b[1m\x1b[31mHi", "ff5555:Hi"},
      {"reset gives the default entry", "\x1b[1m\x1b[31mA\x1b[0mB", "ff5555:A|a0a0a0:B"},
      {"two parameters show the rest as text", "\x1b[1;31mX", "a0a0a0:31mX"},
      {"22 ends bright, keeps the colour", "\x1b[1m\x1b[32mA\x1b[22mB", "55ff55:A|00aa00:B"},
      {"dim", "\x1b[2m\x1b[34mD", "000088:D"},
      {"blink is recorded, not drawn", "\x1b[1m\x1b[5m\x1b[33mY", "aa8800:Y"},
      {"bad values change nothing", "\x1b[31m\x1b[41mR\x1b[30mS", "aa0000:RS"},
      {"other final characters are ignored", "\x1b[2JA\x1b[5CB", "a0a0a0:AB"},
      {"high bytes become dots", "caf\xe9", "a0a0a0:caf."},
      {"carriage return and bell dropped",
       "a\r\x07"
       "b",
       "a0a0a0:ab"},
      {"tab passes and expands", "a\tb", "a0a0a0:a       b"},
      {"tab column counts the runs before it", "ab\x1b[31mcd\tX", "a0a0a0:ab|aa0000:cd    X"},
      {"unknown single escape",
       "a\x1b"
       "7b",
       "a0a0a0:ab"},
      {"long parameter keeps eight digits", "\x1b[100000031mZ", "aa0000:Z"},
  };
  for (const ansi_case& c : cases) {
    SCOPED_TRACE(c.name);
    text.clear();
    display.clear();
    feed(c.input);
    EXPECT_EQ(runs(), c.runs);
  }
}

TEST_F(AnsiTest, ReverseTurnsTheWholeBackgroundGrey) {
  feed("\x1b[7mR");
  EXPECT_EQ(text.background(), pelk_color(64, 64, 64));
  EXPECT_EQ(runs(), "a0a0a0:R");
  feed("\x1b[0mN");
  EXPECT_EQ(text.background(), pelk_color(0, 0, 0));
}

TEST_F(AnsiTest, SequenceSplitAcrossReadsIsRecognised) {
  const std::string whole = "ab\x1b[1m\x1b[36mcd\x1b[0mef";
  for (size_t cut = 0; cut <= whole.size(); cut++) {
    text.clear();
    display.clear();
    feed(whole.substr(0, cut));
    feed(whole.substr(cut));
    EXPECT_EQ(texts_of(text)[0], "abcdef") << cut;
    std::string r = runs();
    EXPECT_NE(r.find("40ffff:"), std::string::npos) << cut << " " << r;
  }
}

TEST_F(AnsiTest, PalettesHoldEveryValueAndGMudSwapsWhites) {
  // A few values of each table; the GMud whites are swapped.
  EXPECT_EQ(ansi_palette_table(0)[12], 0x008060);
  EXPECT_EQ(ansi_palette_table(1)[17], 0x8080ff);
  EXPECT_EQ(ansi_palette_table(2)[10], 0x00b300);
  EXPECT_EQ(ansi_palette_table(3)[1], 0xffffff);
  EXPECT_EQ(ansi_palette_table(3)[2], 0x808080);
  EXPECT_STREQ(ansi_palette_names[23], "bdefault");
  EXPECT_EQ(ansi_palette_index(0x35, ANSI_ATTR_DIM), 18);
  EXPECT_EQ(ansi_palette_index(0x30, 0), -1);

  ansi_select_palette(PALETTE_GMUD);
  display.reapply_colors();
  feed("w\x1b[1mB");
  EXPECT_EQ(runs(), "ffffff:w|808080:B");
}

TEST_F(AnsiTest, PaletteSwitchDoesNotRecolourOldText) {
  feed("old\n");
  ansi_select_palette(PALETTE_BRIGHT);
  display.reapply_colors();
  feed("new\n");
  EXPECT_EQ(runs(0), "a0a0a0:old");
  EXPECT_EQ(runs(1), "cccccc:new");
  display.rerender();
  text.set_client_size(5000, 200);  // a resize relayouts too
  EXPECT_EQ(runs(0), "a0a0a0:old");
  EXPECT_EQ(runs(1), "cccccc:new");
}

// Codes that leave the colour and come back to it take it from the
// palette now in force, whether they come in one read or byte by byte.
TEST_F(AnsiTest, CodesBackToTheAppliedColourTakeTheNewPalette) {
  feed("\x1b[31mold\n");
  ansi_select_palette(PALETTE_BRIGHT);
  const std::string codes = "\x1b[32m\x1b[31mnew\n\x1b[31m\x1b[31msame\n";
  pelk_text_buffer bytewise_text;
  set_up_buffer(bytewise_text, 100000, 200);
  pelk_ansi_display_core bytewise(&bytewise_text);
  ansi_select_palette(PALETTE_DEFAULT);
  bytewise.display_ansi_text("\x1b[31mold\n", 9);
  ansi_select_palette(PALETTE_BRIGHT);
  feed(codes);
  for (char c : codes) bytewise.display_ansi_text(&c, 1);
  for (int line = 0; line < 3; line++)
    EXPECT_EQ(runs(line), colored_runs(bytewise_text, line)) << line;
  EXPECT_NE(runs(0).substr(0, 6), runs(1).substr(0, 6));  // the new palette's red
  EXPECT_EQ(runs(1).substr(0, 6), runs(2).substr(0, 6));
}

TEST_F(AnsiTest, SuspendedTextAppearsOnResumeInItsColours) {
  feed("before\n");
  display.suspend_updates();
  feed("\x1b[31mred \x1b[32mgreen");
  EXPECT_EQ(texts_of(text), (std::vector<std::string>{"before", ""}));
  display.resume_updates();
  EXPECT_EQ(runs(0), "a0a0a0:before");
  EXPECT_EQ(runs(1), "aa0000:red |00aa00:green");
  // Text arriving after the rebuild keeps the colour in force.
  feed(" more");
  EXPECT_EQ(runs(1), "aa0000:red |00aa00:green more");
}

TEST_F(AnsiTest, ResumeWithoutSuspendChangesNothing) {
  feed("x\x1b[31my");
  ASSERT_EQ(display.render_list().count(), 1);  // "y" still collecting
  display.resume_updates();
  EXPECT_EQ(display.render_list().count(), 1);  // a rebuild would have closed it
  EXPECT_EQ(runs(), "a0a0a0:x|aa0000:y");
}

TEST_F(AnsiTest, RerenderKeepsTheCurrentColourForNewText) {
  feed("A\x1b[32m");
  display.rerender();
  feed("B");
  EXPECT_EQ(runs(), "a0a0a0:A|00aa00:B");
}

TEST_F(AnsiTest, RenderNodesFollowColourValuesNotCodes) {
  ansi_select_palette(PALETTE_GMUD);
  display.reapply_colors();
  feed("\x1b[37ma\x1b[0mb\x1b[31mc");  // white and default share ffffff
  display.rerender();                  // flushes the last run
  std::vector<std::string> nodes;
  display.render_list().for_each_node(
      [&](const pelk_render_node&, const std::string& t) { nodes.push_back(t); });
  EXPECT_EQ(nodes, (std::vector<std::string>{"ab", "c"}));
}

TEST_F(AnsiTest, RerenderKeepsRunsLongerThanOneAppend) {
  std::string big;
  for (int i = 0; i < 40; i++) big += std::string(199, 'a' + i % 26) + " ";
  feed(big);  // 8000 characters of one colour in one render node
  display.rerender();
  std::string all;
  for (const std::string& s : texts_of(text)) all += s;
  EXPECT_EQ(all, big);
}

TEST_F(AnsiTest, EscCPushesTheOldTextOutOfView) {
  feed("x\x1b[31m");
  int before = text.last_line();
  feed(
      "\x1b"
      "c");
  EXPECT_EQ(text.last_line(), before + 41);
  feed("w");
  EXPECT_EQ(runs(text.last_line()), "a0a0a0:w");
}

TEST_F(AnsiTest, TextStyleAndClear) {
  display.set_text_style(1, 0x33);
  display.add_text("msg");
  display.set_text_style(0, 0x37);
  EXPECT_EQ(display.attributes(), 0);
  EXPECT_EQ(display.color_code(), 0x37);
  display.add_text(" ok");
  EXPECT_EQ(runs(), "ffff55:msg|a0a0a0: ok");
  EXPECT_TRUE(display.got_data() == 0);  // add_text is not stream data
  display.clear();
  EXPECT_EQ(display.render_list().count(), 0);
  EXPECT_FALSE(text.has_text());
  // Each newline of the stream is its own append: only the first is skipped.
  feed("\n\nz");
  EXPECT_EQ(texts_of(text), (std::vector<std::string>{"", "z"}));
  EXPECT_EQ(display.got_data(), 1);
}

}  // namespace

namespace {

TEST(AnsiDebugFill, WritesAHundredThousandLinesStraightIntoTheControl) {
  pelk_text_buffer text;
  set_up_buffer(text, 100000, 200);
  pelk_ansi_display_core display(&text);
  // A random first line may be empty; its newline must not be taken for a
  // leading newline of the buffer and skipped, or the line count is one short.
  text.append_text("x");
  testing::internal::CaptureStdout();
  display.debug_fill();
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text.last_line(), 100001);
  EXPECT_EQ(display.render_list().count(), 0);  // not recorded for rebuilding
  std::string summary;
  text.line_text(100000, summary);
  EXPECT_NE(summary.find(" characters written ("), std::string::npos);
  EXPECT_NE(printed.find("size of pelk_textctrl_chunk    16\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("entries in render list          0\n"), std::string::npos) << printed;
  // Words are letters counting down from 'a' + n, each followed by a blank.
  std::string line;
  text.line_text(5, line);
  for (size_t i = 0; i + 1 < line.size(); i++)
    if (line[i] != ' ' && line[i + 1] != ' ') {
      EXPECT_EQ(line[i + 1], line[i] - 1) << line;
    }
}

}  // namespace

namespace {

// Random bytes (escapes, controls, high bytes and text) in random pieces
// into a narrow buffer: nothing may crash and the line table stays whole.
TEST(AnsiRobustness, RandomStreamsKeepTheBufferConsistent) {
  uint32_t seed = 2024;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const char alphabet[] =
      "\x1b[0123456789;m mc\n\r\t\x07\xe9\xff"
      "abcdefXYZ";
  for (int round = 0; round < 20; round++) {
    pelk_text_buffer text;
    set_up_buffer(text, 10 + (int)next(200), 100);
    pelk_ansi_display_core display(&text);
    std::string stream;
    for (int i = 0; i < 20000; i++) stream += alphabet[next(sizeof alphabet - 1)];
    size_t at = 0;
    while (at < stream.size()) {
      size_t n = 1 + next(700);
      if (n > stream.size() - at) n = stream.size() - at;
      display.display_ansi_text(stream.data() + at, (int)n);
      at += n;
      if (next(50) == 0) display.rerender();
    }
    for (int i = 0; i <= text.last_line(); i++) ASSERT_NE(text.line_at(i), nullptr) << i;
    EXPECT_LE(text.scroll_position(), text.last_line());
  }
}

// However the stream is cut into reads (halves, a byte at a time, pieces
// that split codes and lines), the same lines, colours, render nodes and
// stored bytes come out: runs reach the buffer a chunk at a time, and a
// colour code whole in one read is read past the state machine.
TEST(AnsiChunks, HowTheStreamIsCutChangesNothingShown) {
  const std::string streams[] = {
      // colour changes within and across lines, codes that end other than
      // with 'm', bright / dim / normal, a reset and colours set last
      "\x1b[1m\x1b[32mgreen\x1b[22m words\x1b[0m plain\r\n\x1b[2m\x1b[34mdim blue "
      "\x1b[5mblink\x1b[7mreverse\x1b[31m red\x1b[12;5H\x1b[99mdone\r\n\x1b[7m\x1b[33m",
      // leading newlines after the start, tabs after a newline inside one
      // read, high bytes and dropped control bytes
      "\n\n\x1b[33m\tTab\there\nnext\tline\x07\r\n\xe9t\xe9 \x1b[36m\t\xff\n\tend",
      // a reset of the screen between two colours, and a cut code at the end
      "\x1b[35mbefore\x1b"
      "c\x1b[37mafter a long line that has to wrap at least twice over "
      "in the narrow buffer of this test\n\x1b[3",
  };
  auto shown = [](const std::string& stream, int how) {
    pelk_text_buffer text;
    set_up_buffer(text, 170, 100);
    pelk_ansi_display_core display(&text);
    uint32_t seed = 7;
    bool switched = false;
    for (size_t at = 0; at < stream.size();) {
      size_t n = std::min(stream.size() - at, stream.size() / 2 + 1);
      if (how == 1) n = 1;
      if (how == 2) {
        seed = seed * 1664525u + 1013904223u;
        n = std::min(n, (size_t)(1 + (seed >> 8) % 9));
      }
      display.display_ansi_text(stream.data() + at, (int)n);
      at += n;
      // Wrapping switched off and on again midway: the next read lays the
      // last line out anew.
      if (at > stream.size() / 2 && !switched) {
        text.set_wrap_enabled(0);
        text.set_wrap_enabled(1);
        switched = true;
      }
    }
    // The colours the next text and the background take.
    std::string out = std::to_string(pelk_color_to_rgb(text.foreground())) + " on " +
                      std::to_string(pelk_color_to_rgb(text.background())) + "\n";
    for (int i = 0; i <= text.last_line(); i++) out += colored_runs(text, i) + "\n";
    display.render_list().for_each_node([&](const pelk_render_node& node, const std::string& t) {
      out += std::to_string(pelk_color_to_rgb(node.color)) + "/" + std::to_string(node.attributes) +
             "/" + std::to_string(node.code) + ":" + t + "|";
    });
    // Text the buffer translates (tabs) is stored again in pieces that
    // follow the reads; all other text is stored once whatever the reads.
    if (stream.find('\t') == std::string::npos)
      out += " runs " + std::to_string(text.run_count()) + " stored " +
             std::to_string(text.store().end());
    return out;
  };
  for (const std::string& stream : streams) {
    const std::string whole = shown(stream, 0);
    EXPECT_EQ(shown(stream, 1), whole) << stream;
    EXPECT_EQ(shown(stream, 2), whole) << stream;
  }
}

}  // namespace
