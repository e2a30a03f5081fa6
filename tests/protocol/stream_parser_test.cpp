// The inbound stream parser, driven through a recording sink. Every case is
// fed whole, split in two at every byte boundary (sampled for long inputs)
// and byte by byte, and must give the same text, records and mode changes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "protocol/stream_parser.h"
#include "recording_host.h"
#include "tests/support/log_capture.h"

namespace {

// Records what the parser calls back with, in a form that can be compared for equality. Adjoining
// text runs are merged in events, because the size of a run depends on where the input was cut
// while the text itself must not.
struct recording_sink : pelk_stream_sink {
  std::vector<std::string> events;  // "T..." text, "R name|data|len", "P1"/"P0"
  // Raw length of each text call, kept because the merging in events hides how the text was
  // divided.
  std::vector<int> run_lengths;
  // Bells are only counted, so a case checks how many there were and not where they fell between
  // the other events.
  int bells = 0;
  // Goes up on begin and down on end; feed() expects 0 afterwards, so a begin without its end
  // shows up as a failure.
  int chunks_open = 0;

  void stream_chunk_begin() override { ++chunks_open; }
  void stream_chunk_end() override { --chunks_open; }
  void stream_text(const char* text, int length) override {
    EXPECT_GT(length, 0);
    // A run may exceed text_run by at most two bytes.
    EXPECT_LE(length, pelk_stream_parser::text_run + 2);
    run_lengths.push_back(length);
    // Runs that follow each other are one piece of text to the reader.
    if (!events.empty() && events.back()[0] == 'T') events.back().append(text, length);
    else events.push_back("T" + std::string(text, length));
  }
  void stream_password_mode(int on) override { events.push_back(on ? "P1" : "P0"); }
  void stream_bell() override { ++bells; }
  void stream_record(const char* name, const char* data, int length) override {
    EXPECT_LE(static_cast<int>(strlen(name)), pelk_stream_parser::max_name);
    EXPECT_LE(length, pelk_stream_parser::max_data);
    // The data must be followed by a zero that length does not count, so even a record of max_data
    // bytes needs one more byte of room in the buffer.
    EXPECT_EQ(data[length], 0);
    events.push_back("R" + std::string(name) + "|" + std::string(data, length) + "|" +
                     std::to_string(length));
  }
};

// Runs one input through a fresh parser and sink. The cuts are ascending offsets into input: {2}
// on "a;;b" sends "a;" and then ";b", and an empty list sends everything in one call.
recording_sink feed(const std::string& input, const std::vector<size_t>& cuts) {
  recording_sink sink;
  pelk_stream_parser parser;
  size_t from = 0;
  for (size_t cut : cuts) {
    parser.process_socket_data(input.data() + from, static_cast<int>(cut - from), sink);
    from = cut;
  }
  // Sends what lies after the last cut, which is why callers never list input.size() as a cut.
  parser.process_socket_data(input.data() + from, static_cast<int>(input.size() - from), sink);
  EXPECT_EQ(sink.chunks_open, 0);
  return sink;
}

// Builds the event string that stream_record() stores, so rec("hp", "10 20") gives "Rhp|10 20|5".
// The two formats must be changed together.
std::string rec(const std::string& name, const std::string& data) {
  return "R" + name + "|" + data + "|" + std::to_string(data.size());
}

struct parser_case {
  const char* what;
  std::string input;
  std::vector<std::string> events;
  int bells;
  // An empty list is a check too: the log must then stay completely empty.
  std::vector<std::string> warnings;  // substrings of the log, whole feed
};

// Literals are broken after some hex escapes because an escape takes every hex digit that follows:
// "\x07b" would be the single byte 0x7b, not a bell and a 'b'.
std::vector<parser_case> cases() {
  // Lengths on either side of the name limit. With n64 after ";s" the name is given up at its 64th
  // character and parsing goes on as text, so "rest;;more" comes out as "rest;more".
  std::string n63(63, 'n'), n64(64, 'n');
  // The same for data: 14,999 bytes arrive as a record, while one byte more loses the whole
  // record, with none of it shown as text.
  std::string d14999(14999, 'd'), d15000(15000, 'd');
  return {
      {"doubled semicolon is one semicolon", "a;;b", {"Ta;b"}, 0, {}},
      {"record with data shows nothing",
       ";shp;1 2 3 4 5 6;ehp;",
       {rec("hp", "1 2 3 4 5 6")},
       0,
       {}},
      {"text around a record",
       "You hit.\n;shp;10 20;ehp;Ouch",
       {"TYou hit.\n", rec("hp", "10 20"), "TOuch"},
       0,
       {}},
      {"data-less tag", ";tbclear;", {rec("bclear", "")}, 0, {}},
      {"semicolon x is shown and warned",
       "a;xb",
       {"Ta;xb"},
       0,
       {"Warning in pelk_mw::process_socket_data(), semicolon found?\n",
        "Current string data ->a;xb<-\n"}},
      {"IAC WILL ECHO changes nothing", std::string("a\xff\xfb\x01") + "b", {"Tab"}, 0, {}},
      {"IAC DONT ECHO starts password mode",
       std::string("a\xff\xfe\x01") + "b",
       {"Ta", "P1", "Tb"},
       0,
       {}},
      {"IAC DO ECHO ends password mode", std::string("\xff\xfd\x01"), {"P0"}, 0, {}},
      {"IAC IAC consumes both", std::string("a\xff\xff") + "b", {"Tab"}, 0, {}},
      {"IAC with another option", std::string("\xff\xfb\x03") + "x", {"Tx"}, 0, {}},
      {"bell in text beeps and is removed",
       "a\x07"
       "b",
       {"Tab"},
       1,
       {}},
      {"bell in data is kept",
       ";sx;a\x07"
       "b;ex;",
       {rec("x",
            "a\x07"
            "b")},
       0,
       {}},
      {"CR LF in data reaches the dispatcher as LF", ";sx;a\r\nb;ex;", {rec("x", "a\nb")}, 0, {}},
      {"CR in text is kept", "a\r\nb", {"Ta\r\nb"}, 0, {}},
      {"63-character name is accepted", ";t" + n63 + ";", {rec(n63, "")}, 0, {}},
      {"64-character start name is dropped, rest shown",
       ";s" + n64 + "rest;;more",
       {"Trest;more"},
       0,
       {"kxs tag '" + n64 + "' too long?\n"}},
      {"64-character bare name is dropped",
       ";t" + n64 + "x;;",
       {"Tx;"},
       0,
       {"kxt tag '" + n64 + "' too long?\n"}},
      {"64-character end name is dropped",
       ";sa;1;e" + n64 + "z;;",
       {rec("a", "1"), "Tz;"},
       0,
       {"kxe tag '" + n64 + "' too long?\n"}},
      {"14,999 data bytes are accepted", ";sbig;" + d14999 + ";ebig;", {rec("big", d14999)}, 0, {}},
      {"15,000 data bytes are discarded",
       ";sbig;" + d15000 + ";ebig;",
       {},
       0,
       {"Warning in pelk_mw::process_socket_data(), tagged data was too long, discarding.\n"}},
      {"double start tags",
       ";sa;x;tb;",
       {rec("a", "x"), rec("b", "")},
       0,
       {"double start tags?  Previous was 'a'.\n"}},
      {"end tag that does not match",
       ";sa;x;eb;",
       {rec("a", "x")},
       0,
       {"Warning pelk_mw::process_socket_data(), kxe tag 'b' does not match kxs tag 'a'.\n"}},
      {"end tag without start tag",
       ";ex;after",
       {"Tafter"},
       0,
       {"end tag '' without start tag.\n", "kxe tag 'x' does not match kxs tag ''.\n"}},
      {"record directly after a record",
       ";sa;1;ea;;sb;2;eb;",
       {rec("a", "1"), rec("b", "2")},
       0,
       {}},
      {"empty data", ";sa;;ea;", {rec("a", "")}, 0, {}},
      {"IAC inside data is data",
       std::string(";sa;\xff\xfe\x01;ea;"),
       {rec("a", "\xff\xfe\x01")},
       0,
       {}},
  };
}

// Lists the ways to cut an input of this length. Length 4 gives {1}, {2}, {3} and, for byte by
// byte, {1, 2, 3}.
std::vector<std::vector<size_t>> splits_of(size_t length) {
  std::vector<std::vector<size_t>> out;
  for (size_t k = 1; k < length; ++k) {
    // Long inputs: every boundary near the ends, a sample in between.
    if (length > 300 && k > 80 && k + 80 < length && k % 997 != 0) continue;
    // For the 15,011-byte case this keeps 80 cuts at each end and 14 multiples of 997 between
    // them, 174 feeds instead of 15,010.
    out.push_back({k});
  }
  if (length <= 300) {
    std::vector<size_t> each;
    for (size_t k = 1; k < length; ++k) each.push_back(k);
    out.push_back(each);
  }
  return out;
}

TEST(StreamParser, CasesWholeAndSplitAtEveryBoundary) {
  for (const parser_case& c : cases()) {
    SCOPED_TRACE(c.what);
    {
      // Local to this block, so the capture is over before the split feeds start. Log text is
      // checked for the whole feed only.
      log_capture log(2);
      recording_sink whole = feed(c.input, {});
      EXPECT_EQ(whole.events, c.events);
      EXPECT_EQ(whole.bells, c.bells);
      std::string text = log.text();
      for (const std::string& w : c.warnings)
        EXPECT_NE(text.find(w), std::string::npos) << "missing log line: " << w << "\nlog:\n"
                                                   << text;
      if (c.warnings.empty()) {
        EXPECT_EQ(text, "");
      }
    }
    int old_level = debug_level;
    // The split feeds compare events and bells, not the log, and would otherwise repeat each
    // warning for every cut.
    debug_level = 0;
    for (const auto& cuts : splits_of(c.input.size())) {
      recording_sink split = feed(c.input, cuts);
      ASSERT_EQ(split.events, c.events)
          << "split at " << cuts.front() << " (" << cuts.size() << " cuts)";
      ASSERT_EQ(split.bells, c.bells);
    }
    debug_level = old_level;
  }
}

// Checks run_lengths, since events would show one merged piece. 3000 bytes leave as a full run of
// 2560 and the remaining 440, which must be delivered before the call returns.
TEST(StreamParser, LongTextIsPassedInRunsOf2560) {
  std::string text(3000, 'x');
  recording_sink sink = feed(text, {});
  EXPECT_EQ(sink.run_lengths, (std::vector<int>{2560, 440}));
}

TEST(StreamParser, StateSurvivesBetweenChunksAndResets) {
  pelk_stream_parser parser;
  recording_sink sink;
  std::string a = ";smap;row 1\n", b = "row 2\n;emap;";
  parser.process_socket_data(a.data(), static_cast<int>(a.size()), sink);
  EXPECT_EQ(parser.state(), pelk_stream_parser::STATE_DATA);
  // Nothing is reported for an unfinished record; its data waits in the parser until the end tag
  // arrives.
  EXPECT_TRUE(sink.events.empty());
  parser.process_socket_data(b.data(), static_cast<int>(b.size()), sink);
  EXPECT_EQ(sink.events, (std::vector<std::string>{rec("map", "row 1\nrow 2\n")}));
  EXPECT_EQ(parser.state(), pelk_stream_parser::STATE_TEXT);

  // A reset in the middle of a record returns to text with empty names.
  std::string c = ";shp;1 2";
  parser.process_socket_data(c.data(), static_cast<int>(c.size()), sink);
  parser.reset();
  EXPECT_EQ(parser.state(), pelk_stream_parser::STATE_TEXT);
  EXPECT_STREQ(parser.start_tag_name(), "");
  std::string d = "plain";
  parser.process_socket_data(d.data(), static_cast<int>(d.size()), sink);
  // Had the record state survived the reset, these bytes would have been collected as data and the
  // last event would still be the map record.
  EXPECT_EQ(sink.events.back(), "Tplain");
}

// One parser lives through all rounds without a reset, so each chunk starts in whatever state the
// previous one ended. Besides the checks below, the expectations inside recording_sink apply to
// every callback.
TEST(StreamParser, RandomInputNeverBreaksTheLimits) {
  // The fixed seed makes each run use the same input, so a failure can be repeated.
  std::mt19937 rng(20261215);
  const char specials[] = {';',    ';',    ';',    's',    't',  'e', '\xff',
                           '\xfe', '\xfd', '\x01', '\x07', '\r', 'a'};
  log_capture log(2);
  pelk_stream_parser parser;
  recording_sink sink;
  std::string chunk;
  for (int round = 0; round < 400; ++round) {
    // Mostly silent; a few short rounds with warnings on exercise the log
    // paths without filling the disk.
    bool logged = round % 40 == 1;
    debug_level = logged ? 2 : 0;
    // Up to 299 bytes in a logged round, up to 19,999 in every tenth round and up to 599
    // otherwise. Zero is possible, so empty chunks are fed too.
    int length = static_cast<int>(rng() % (logged ? 300 : round % 10 == 0 ? 20000 : 600));
    chunk.resize(length);
    int long_run = rng() % 4 == 0;
    for (int i = 0; i < length; ++i) {
      unsigned r = rng();
      chunk[i] = (long_run || r % 3) ? specials[r % sizeof specials] : static_cast<char>(r >> 8);
      // Four bytes in five become 'q' in these rounds, which leaves semicolons rare (about 3 in
      // 65) and lets names and data grow towards their limits.
      if (long_run && r % 5) chunk[i] = 'q';
    }
    parser.process_socket_data(chunk.data(), length, sink);
    int s = parser.state();
    ASSERT_TRUE(s == 1 || s == 10 || s == 11 || s == 20 || s == 21 || s == 22 || s == 23 ||
                s == 30);
    // Holds for unfinished names as well, since a chunk may stop in the middle of a tag.
    ASSERT_LE(static_cast<int>(strlen(parser.start_tag_name())), pelk_stream_parser::max_name);
    ASSERT_LE(static_cast<int>(strlen(parser.end_tag_name())), pelk_stream_parser::max_name);
    sink.events.clear();
    sink.run_lengths.clear();
  }
}

}  // namespace

namespace {

// Byte counts of a recorded session's reads: "[[seconds, bytes], ...]".
std::vector<size_t> read_boundaries(const std::string& json) {
  std::vector<size_t> sizes;
  // Takes the number after each pair's comma, then jumps to the next '[' so that the comma between
  // pairs is not mistaken for one inside a pair. "[[0.1, 5], [0.2, 7]]" gives 5 and 7; a pair
  // without its ']' is dropped.
  for (size_t p = json.find(','); p != std::string::npos; p = json.find(',', p + 1)) {
    size_t end = json.find(']', p);
    if (end == std::string::npos) break;
    sizes.push_back(strtoul(json.c_str() + p + 1, nullptr, 10));
    p = json.find('[', end);
    if (p == std::string::npos) break;
  }
  return sizes;
}

TEST(StreamParser, RecordedServerSessionsGiveTheSameResultWhateverTheReadBoundaries) {
  const char* source = getenv("VH_SOURCE_DIR");
  std::string dir = std::string(source ? source : ".") + "/../shared/corpus/mud/";
  int old_level = debug_level;
  debug_level = 0;
  int replayed = 0;
  for (const char* name :
       {"tbamud-session-basic-telnet", "smaugfuss-session-ansi", "tbamud-session-xterm256-mxp"}) {
    SCOPED_TRACE(name);
    std::string bytes = read_file(dir + name + ".bin");
    std::vector<size_t> sizes = read_boundaries(read_file(dir + name + ".chunks.json"));
    // A session lacking bytes or sizes is passed over and not counted in replayed.
    if (bytes.empty() || sizes.empty()) continue;
    size_t total = 0;
    std::vector<size_t> cuts;
    for (size_t s : sizes) {
      total += s;
      // Turns read sizes into offsets: 5, 7 and 3 for 15 bytes give cuts 5 and 12. The final total
      // equals the input size and is left out, because feed() sends the rest itself.
      if (total < bytes.size()) cuts.push_back(total);
    }
    EXPECT_EQ(total, bytes.size());
    recording_sink whole = feed(bytes, {});
    recording_sink replay = feed(bytes, cuts);
    EXPECT_EQ(replay.events, whole.events);
    ASSERT_FALSE(whole.events.empty());
    // Plain game text comes through; no IAC byte reaches the display.
    std::string text;
    for (const std::string& e : whole.events)
      if (e[0] == 'T') text += e.substr(1);
    // Guards against a parser that gives equal results both times by swallowing most of the
    // session.
    EXPECT_GT(text.size(), bytes.size() / 2);
    EXPECT_EQ(text.find('\xff'), std::string::npos);
    ++replayed;
  }
  debug_level = old_level;
  // Skips only when no session was replayed; a single one is enough for the test to count.
  if (!replayed) GTEST_SKIP() << "recorded sessions not found under " << dir;
}

}  // namespace
