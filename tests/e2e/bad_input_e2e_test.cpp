// A hostile or broken server against the real client: a 100 MB line
// without a newline, escape sequences with huge parameters, tagged records
// at the size limit arriving one byte per TLS record, NUL bytes, and a
// server that stops in the middle of a TLS record. Throughout, the window
// must keep answering, memory must stay bounded and the stream parser's and
// interpreter's warnings must reach the debug log.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "e2e_harness.h"
#include "probes.h"

namespace {

// The shared test machine is slow at times; the soak script holds the
// window to the real 100 ms.
int max_ping_ms() {
  const char* v = getenv("VH_E2E_MAX_PING_MS");
  return v && atoi(v) > 0 ? atoi(v) : 2000;
}

std::string transcript_path(const e2e::session& s) { return s.dir() + "/transcript.txt"; }
std::string debug_log_path(const e2e::session& s) { return s.dir() + "/tmp/vornhold_tarnlink.txt"; }

// Types a line into the client and presses Enter.
bool enter(e2e::session& s, const std::string& line) { return s.type(line) && s.key("Return"); }

// Warnings of the parser and the interpreter are written from debug level 2.
void raise_debug_level(e2e::session& s) {
  ASSERT_TRUE(enter(s, "//debuglevel 2"));
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "Debug level changed from 1 to 2.", 10000));
}

// The window answers now, and typed text still reaches the display.
void expect_alive(e2e::session& s, const std::string& marker) {
  ASSERT_TRUE(s.client_running());
  double ms = probes::window_ping_ms(s.window());
  EXPECT_GE(ms, 0) << "the window did not answer";
  EXPECT_LE(ms, max_ping_ms());
  ASSERT_TRUE(enter(s, "//echo " + marker));
  EXPECT_TRUE(probes::wait_in_tail(transcript_path(s), marker, 20000))
      << probes::file_tail(transcript_path(s), 500);
}

void expect_responsive(const probes::monitor& m) {
  EXPECT_GT(m.pings(), 0);
  EXPECT_EQ(m.missed(), 0);
  EXPECT_LE(m.worst_ping_ms(), max_ping_ms());
  printf("window answers: %d pings, slowest %.1f ms; peak RSS %ld MiB\n", m.pings(),
         m.worst_ping_ms(), m.peak_rss_kb() / 1024);
}

long flood_bytes() {
  const char* v = getenv("VH_E2E_FLOOD_BYTES");
  return v && atol(v) > 0 ? atol(v) : 100000000L;
}

TEST(BadInput, HugeLineWithoutNewline) {
  const long bytes = flood_bytes();
  e2e::session s;
  START_SESSION(s,
                "expect~ ^_Tarnlink\n"
                "expect go\n"
                "flood " +
                    std::to_string(bytes) +
                    " 0123456789abcdefghijklmnopqrstu \n"
                    "line \n"
                    "line Flood ended\n");
  const long before_kb = probes::rss_kb(s.client_pid());
  probes::monitor m(s.window(), s.client_pid());
  ASSERT_TRUE(enter(s, "go"));
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "Flood ended", 600000))
      << "the flood never got through";
  m.stop();
  expect_responsive(m);
  // Bounded: what the scrollback keeps of the text, nothing that grows with
  // the length of one line on top (the scrollback stores a received byte
  // about once, under a limit).
  const long grown_kb = m.peak_rss_kb() - before_kb;
  printf("memory grew by %ld MiB for %ld MB of one line\n", grown_kb / 1024, bytes / 1000000);
  EXPECT_LT(grown_kb * 1024.0, 12.0 * bytes + 64e6);
  expect_alive(s, "still answering after the flood");
}

TEST(BadInput, EscapeSequencesWithHugeParameters) {
  e2e::session s;
  START_SESSION(
      s,
      "expect~ ^_Tarnlink\n"
      "expect ready\n"
      "send \\e[999999999C\\e[4294967296m\\e[99999999999999999999999999999999m"
      "\\e[999999999;999999999H\\e[99999999999999999999J\\e[2147483647D\\e[1m\\e[31mred after escapes\\n\n"
      "line Escapes done\n");
  raise_debug_level(s);
  ASSERT_TRUE(enter(s, "ready"));
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "Escapes done", 20000));
  const std::string log = e2e::read_file(debug_log_path(s));
  EXPECT_NE(log.find("process_ansi_code(2) - ignoring unhandled code 67."), std::string::npos)
      << log;  // 'C'
  EXPECT_NE(log.find("process_ansi_code(2) - ignoring unhandled code 59."),
            std::string::npos);  // ';'
  EXPECT_NE(log.find("error in pelk_ansi_display::process_ansi_code() - bad value"),
            std::string::npos);
  // The text after them is shown in bright red (ff5555, anti-aliased on
  // black: red three times green, green equal to blue).
  // The line is in the transcript once shown; its paint may come a tick
  // later, so the screenshot waits for it.
  int bright_red = 0;
  auto count_bright_red = [&](const std::string& shot) {
    std::string histogram;
    bright_red = 0;
    if (e2e::run_tool({"convert", shot, "-format", "%c", "histogram:info:-"}, &histogram, 20000) !=
        0)
      return false;
    std::istringstream colours(histogram);
    for (std::string line; std::getline(colours, line);) {
      int count = 0, r = 0, g = 0, b = 0;
      if (sscanf(line.c_str(), " %d: (%d,%d,%d)", &count, &r, &g, &b) != 4) continue;
      if (r >= 200 && g > 0 && std::abs(g - b) <= 2 && r >= 2.6 * g && r <= 3.4 * g)
        bright_red += count;
    }
    return bright_red > 100;
  };
  const std::string shot = s.screenshot_when("escapes", count_bright_red);
  ASSERT_FALSE(shot.empty());
  EXPECT_GT(bright_red, 100) << "no bright red text on the screen";
  expect_alive(s, "alive after the escapes");
}

// ";s" NAME ";" DATA ";e" NAME ";" with data of length bytes.
std::string record(const std::string& name, const std::string& data) {
  return "\\x3bs" + name + "\\x3b" + data + "\\x3be" + name + "\\x3b";
}

TEST(BadInput, RecordsAtTheSizeLimitSplitAtEveryByte) {
  // The largest record the client takes (14,999 bytes of data), then one
  // byte more, which is discarded with a warning; each sent one byte per
  // TLS record, so the client's reads split them at every boundary.
  const std::string name_line = "Splitter\\n";
  const std::string biggest = record("login", name_line + std::string(14999 - 9, 'x'));
  const std::string too_big = record("event", std::string(15000, 'y'));
  e2e::session s;
  START_SESSION(s,
                "expect~ ^_Tarnlink\n"
                "expect ready\n"
                "trickle " +
                    biggest +
                    "\n"
                    "expect~ ^kxlstatus \n"
                    "trickle " +
                    too_big +
                    "\n"
                    "line Records done\n");
  raise_debug_level(s);
  probes::monitor m(s.window(), s.client_pid());
  ASSERT_TRUE(enter(s, "ready"));
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "Records done", 120000))
      << s.script_result();
  m.stop();
  expect_responsive(m);
  std::string title;
  e2e::run_tool({"xdotool", "getwindowname", s.window()}, &title);
  EXPECT_EQ(title, "Vornhold - Player Splitter\n");
  const std::string log = e2e::read_file(debug_log_path(s));
  EXPECT_EQ(
      e2e::count_of(
          log, "Warning in pelk_mw::process_socket_data(), tagged data was too long, discarding."),
      1)
      << log.substr(0, 3000);
  // Nothing of the discarded record reached the display.
  EXPECT_EQ(probes::file_tail(transcript_path(s), 40000).find("yyyy"), std::string::npos);
  expect_alive(s, "alive after the records");
}

TEST(BadInput, NulBytesInTextAndRecords) {
  e2e::session s;
  START_SESSION(s,
                "expect~ ^_Tarnlink\n"
                "expect ready\n"
                "send Before\\0nul\\0\\0bytes\\0\\n\n"
                "send \\x3bsevent\\x3bkx\\0pong\\x3beevent\\x3b\n"
                "send \\x3bt\\0\\x3b\\0\\x3bs\\0\\x3b\\0\\x3be\\0\\x3b\n"
                "line After NULs\n");
  raise_debug_level(s);
  ASSERT_TRUE(enter(s, "ready"));
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "After NULs", 20000));
  const std::string log = e2e::read_file(debug_log_path(s));
  // The event's data ends at its NUL byte.
  EXPECT_NE(log.find("Warning in pelk_mw::process_tagged_data(), got unhandled event 'kx'."),
            std::string::npos)
      << log.substr(0, 3000);
  expect_alive(s, "alive after the NUL bytes");
}

TEST(BadInput, ServerStopsInTheMiddleOfATlsRecord) {
  e2e::session s;
  START_SESSION(s,
                "expect~ ^_Tarnlink\n"
                "line Before the stall\n"
                "raw \\x17\\x03\\x03\\x40\\x00abc\n"
                "sleep 5000\n"
                "close\n");
  ASSERT_TRUE(probes::wait_in_tail(transcript_path(s), "Before the stall", 20000));
  // The record never completes; the client waits for it without stalling.
  probes::monitor m(s.window(), s.client_pid());
  expect_alive(s, "typed during the stall");
  m.stop();
  expect_responsive(m);
  // Then the server goes away for good (whether the cut stream counts as
  // closed or lost is the socket's call); the client says so.
  EXPECT_TRUE(probes::wait_in_tail(transcript_path(s), "To log in again, type '", 30000))
      << probes::file_tail(transcript_path(s), 2000);
  expect_alive(s, "alive after the lost connection");
}

}  // namespace
