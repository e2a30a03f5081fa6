#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "../support/test_dir.h"
#include "app/core/session_log.h"
#include "display/ansi_palette.h"
#include "display/log_export.h"

namespace {

struct test_clock : pelk_log_clock {
  int64_t wall = 0;
  int64_t steady = 0;
  int64_t wall_seconds() override { return wall; }
  int64_t steady_ms() override { return steady; }
};

struct test_host : pelk_session_log_host {
  std::vector<std::string> messages;
  void log_message(const char* text) override { messages.push_back(text); }
};

// 2027-03-04 at h:m:s UTC (the tests run in UTC).
int64_t at(int day, int h, int m, int s) {
  struct tm t = {};
  t.tm_year = 127;
  t.tm_mon = 2;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return (int64_t)timegm(&t);
}

const std::string foot = pelk_log_html_foot;

// "" when text is a whole page: our head, lines of closed spans, the foot.
std::string page_fault(const std::string& text) {
  if (text.compare(0, 14, "<!DOCTYPE HTML") != 0) return "no head";
  if (text.size() < foot.size() || text.compare(text.size() - foot.size(), foot.size(), foot) != 0)
    return "no foot";
  const std::string body = text.substr(0, text.size() - foot.size());
  if (pelk_log_whole_html(body.data(), body.size(), true) != (int64_t)body.size())
    return "a line that is not whole";
  size_t opened = 0, closed = 0;
  for (size_t at = 0; (at = text.find("<span", at)) != std::string::npos; at++) opened++;
  for (size_t at = 0; (at = text.find("</span>", at)) != std::string::npos; at++) closed++;
  if (opened != closed) return "spans not closed";
  return "";
}

std::string body_of(const std::string& page) {
  const size_t start = page.find("<body><pre><tt>\n");
  if (start == std::string::npos || page.size() < start + 16 + foot.size()) return "?";
  return page.substr(start + 16, page.size() - start - 16 - foot.size());
}

class SessionLog : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    ansi_select_palette(PALETTE_DEFAULT);
    clock.wall = at(4, 12, 0, 0);
    log.set_folder(dir / "logs");
    tap.add_listener(&log);
  }
  // Shows text as the display would: runs of one colour each.
  void show(const char* text, uint32_t rgb = 0xa0a0a0) {
    tap.add(text, (int)strlen(text), rgb, 0, pelk_origin_server);
  }
  std::string file(const char* name, const char* day) {
    return read_file(dir / ("logs/" + std::string(name) + "/" + day));
  }

  test_dir dir;
  test_clock clock;
  test_host host;
  pelk_session_log log{host, clock};
  pelk_line_assembler tap;
};

TEST(SessionLogNames, CharacterNamesBecomeSafeFolderNames) {
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"Ann", "Ann"},
      {nullptr, "unknown"},
      {"", "unknown"},
      {"..", "__"},
      {"../../etc", "______etc"},
      {"a/b\\c", "a_b_c"},
      {"Ann <&> Bo", "Ann_____Bo"},
      {"Zo\xe9-x_1", "Zo_-x_1"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    EXPECT_EQ(pelk_log_folder_name(c.name), c.folder);
  }
}

// Every line shown goes to the file as shown; the HTML page is whole after
// every write.
TEST_F(SessionLog, LinesAreWrittenAsShownAndThePageIsWholeAfterEveryWrite) {
  const struct {
    const char* text;
    uint32_t rgb;
    const char* html;  // what the line adds to the page
  } lines[] = {
      {"Plain words\n", 0xa0a0a0, "<span class=\"white\">Plain words</span>\n"},
      {"a < b && c > d\n", 0xff5555, "<span class=\"bred\">a &lt; b &amp;&amp; c &gt; d</span>\n"},
      {"\n", 0xa0a0a0, "\n"},
      {"odd colour\n", 0x123456, "<span style=\"color:#123456\">odd colour</span>\n"},
      {"tab\there\n", 0x550000, "<span class=\"dred\">tab\there</span>\n"},
      // Bytes to escape on both sides of 4-, 8- and 16-byte steps.
      {"abc<defghijklmnop&qrstuvwxyzABC>DEFGHIJ&\n", 0xa0a0a0,
       "<span class=\"white\">abc&lt;defghijklmnop&amp;qrstuvwxyzABC&gt;DEFGHIJ&amp;</span>\n"},
      {"0123456789abcde<\n", 0xa0a0a0, "<span class=\"white\">0123456789abcde&lt;</span>\n"},
  };
  for (int format : {pelk_session_log::format_text, pelk_session_log::format_html}) {
    SCOPED_TRACE(format);
    log.configure(true, format, "Ann");
    ASSERT_TRUE(log.active());
    const char* name = format ? "2027-03-04.html" : "2027-03-04.txt";
    EXPECT_EQ(log.path(), dir / ("logs/Ann/" + std::string(name)));
    std::string text, html;
    for (const auto& l : lines) {
      show(l.text, l.rgb);
      log.flush();
      text += l.text;
      html += l.html;
      const std::string now = file("Ann", name);
      if (format) {
        EXPECT_EQ(page_fault(now), "");
        EXPECT_EQ(body_of(now), html);
      } else {
        EXPECT_EQ(now, text);
      }
    }
    // Two colours on one line, a gagged line, a prompt still open.
    show("Hp: ", 0xffff55);
    show("100\n", 0x55ff55);
    log.line_hidden("secret\r\n<x>", 11);
    show("> ");
    const pelk_shown_line prompt = tap.pending();
    log.finish(&prompt);
    tap.cleared();
    const std::string now = file("Ann", name);
    if (format) {
      EXPECT_EQ(page_fault(now), "");
      EXPECT_EQ(body_of(now), html +
                                  "<span class=\"byellow\">Hp: </span><span "
                                  "class=\"bgreen\">100</span>\n"
                                  "<span class=\"gagged\">secret&lt;x&gt;</span>\n"
                                  "<span class=\"white\">&gt; </span>\n");
    } else {
      EXPECT_EQ(now, text + "Hp: 100\n[gagged] secret<x>\n> \n");
    }
    EXPECT_FALSE(log.active());
    log.configure(false, format, "Ann");
  }
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SessionLog, BufferReachesTheDiskWithinAnIntervalAndOnFlush) {
  log.configure(true, pelk_session_log::format_text, "Ann");
  const std::string path = log.path();
  clock.steady = 1000;
  show("one\n");
  log.tick();
  EXPECT_EQ(read_file(path), "");
  clock.steady += pelk_session_log::flush_interval_ms;
  log.tick();
  log.writer().wait_idle();
  EXPECT_EQ(read_file(path), "one\n");
  show("two\n");
  log.flush();
  EXPECT_EQ(read_file(path), "one\ntwo\n");
  // A flood goes out in writes of about write_size, without a tick.
  const std::string line(999, 'x');
  for (size_t n = 0; n < 2 * pelk_session_log::write_size; n += line.size() + 1)
    show((line + "\n").c_str());
  log.writer().wait_idle();
  EXPECT_GE(read_file(path).size(), pelk_session_log::write_size);
}

TEST_F(SessionLog, NewFileAtLocalMidnightAndOnEveryChange) {
  clock.wall = at(4, 23, 59, 59);
  log.configure(true, pelk_session_log::format_text, nullptr);
  show("before midnight\n");
  clock.wall += 1;
  show("after midnight\n");
  log.flush();
  EXPECT_EQ(file("unknown", "2027-03-04.txt"), "before midnight\n");
  EXPECT_EQ(file("unknown", "2027-03-05.txt"), "after midnight\n");
  // The tick rotates too, with no line arriving.
  clock.wall = at(6, 0, 0, 0);
  log.tick();
  EXPECT_EQ(log.path(), dir / "logs/unknown/2027-03-06.txt");
  // Logging in, then changing the format.
  log.configure(true, pelk_session_log::format_text, "Ann");
  EXPECT_EQ(log.path(), dir / "logs/Ann/2027-03-06.txt");
  show("text\n");
  log.configure(true, pelk_session_log::format_html, "Ann");
  show("html\n");
  log.configure(false, pelk_session_log::format_html, "Ann");
  EXPECT_EQ(file("Ann", "2027-03-06.txt"), "text\n");
  EXPECT_EQ(body_of(file("Ann", "2027-03-06.html")), "<span class=\"white\">html</span>\n");
  // Back on the same day: appended to the same files.
  log.configure(true, pelk_session_log::format_html, "Ann");
  show("again\n");
  log.flush();
  const std::string page = file("Ann", "2027-03-06.html");
  EXPECT_EQ(page_fault(page), "");
  EXPECT_EQ(body_of(page),
            "<span class=\"white\">html</span>\n<span class=\"white\">again</span>\n");
  EXPECT_TRUE(host.messages.empty());
}

// The oldest day files go first, over every character, never today's; one
// message says so.
TEST_F(SessionLog, FolderLimitDeletesTheOldestDayFiles) {
  mkdir((dir / "logs").c_str(), 0700);
  mkdir((dir / "logs/Ann").c_str(), 0700);
  mkdir((dir / "logs/Bo").c_str(), 0700);
  const std::string kb(1024, 'k');
  write_file(dir / "logs/Ann/2027-03-01.txt", kb);
  write_file(dir / "logs/Bo/2027-03-02.html", kb);
  write_file(dir / "logs/Ann/2027-03-03.txt", kb);
  write_file(dir / "logs/Ann/notes.txt", kb + kb + kb);  // not a day file: kept, not counted
  log.set_limit(2500);
  log.configure(true, pelk_session_log::format_text, "Ann");
  EXPECT_FALSE(exists(dir / "logs/Ann/2027-03-01.txt"));
  EXPECT_TRUE(exists(dir / "logs/Bo/2027-03-02.html"));
  EXPECT_TRUE(exists(dir / "logs/Ann/notes.txt"));
  // Today's lines fill the folder again: the next oldest goes.
  show((std::string(900, 'x') + "\n").c_str());
  log.flush();
  EXPECT_FALSE(exists(dir / "logs/Bo/2027-03-02.html"));
  EXPECT_TRUE(exists(dir / "logs/Ann/2027-03-03.txt"));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[0].find("deleted the oldest day file."), std::string::npos);
  // Today's file alone over the limit: logging stops.
  show((std::string(3000, 'y') + "\n").c_str());
  log.flush();
  EXPECT_FALSE(log.active());
  EXPECT_TRUE(log.stopped());
  EXPECT_NE(host.messages.back().find("Session logging stopped"), std::string::npos);
  EXPECT_TRUE(exists(dir / "logs/Ann/2027-03-04.txt"));
}

// An unwritable folder or a full disk: one message, then nothing until the
// player turns logging on again; the file stays whole.
TEST_F(SessionLog, FailureStopsLoggingOnceAndLeavesTheFileWhole) {
  write_file(dir / "logs", "a file where the folder should be");
  log.configure(true, pelk_session_log::format_text, "Ann");
  EXPECT_FALSE(log.active());
  for (int i = 0; i < 3; i++) log.configure(true, pelk_session_log::format_text, "Ann");
  show("lost\n");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind("Session logging stopped: cannot create the folder of", 0), 0u);
  log.configure(false, pelk_session_log::format_text, "Ann");
  log.configure(true, pelk_session_log::format_text, "Ann");
  EXPECT_EQ(host.messages.size(), 2u);

  // The disk fills: the file size limit makes a write fail halfway.
  unlink((dir / "logs").c_str());
  log.configure(false, pelk_session_log::format_html, "Ann");
  log.configure(true, pelk_session_log::format_html, "Ann");
  ASSERT_TRUE(log.active());
  show("kept\n");
  log.flush();
  const std::string before = file("Ann", "2027-03-04.html");
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = before.size() + 3000;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (int i = 0; i < 10; i++) show((std::string(999, 'z') + "\n").c_str());
  log.flush();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(log.active());
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_NE(host.messages[2].find("File too large"), std::string::npos);
  EXPECT_EQ(file("Ann", "2027-03-04.html"), before);
}

// A disk that hangs never holds up the lines shown: past what the batches
// hold they are counted, and the file says how many it lost, where.
TEST_F(SessionLog, HungDiskNeverStallsTheLinesAndTheLossIsMarked) {
  for (int format : {pelk_session_log::format_text, pelk_session_log::format_html}) {
    SCOPED_TRACE(format);
    host.messages.clear();
    log.configure(true, format, "Ann");
    show("before\n");
    log.flush();
    log.writer().hold(true);
    const std::string line(999, 'h');
    // Twice what the batches hold: a writer that took one more before it
    // was held changes nothing.
    const int lines = (int)(2 * pelk_log_writer::max_batches * pelk_log_writer::batch_fill / 1000);
    for (int i = 0; i < lines; i++) show((line + "\n").c_str());
    log.writer().hold(false);
    log.flush();
    show("after\n");
    log.configure(false, format, "Ann");
    const std::string now = file("Ann", format ? "2027-03-04.html" : "2027-03-04.txt");
    const std::string body = format ? body_of(now) : now;
    if (format) {
      EXPECT_EQ(page_fault(now), "");
    }
    const std::string kept = format ? "<span class=\"white\">" + line + "</span>\n" : line + "\n";
    const std::string head = format ? "<span class=\"white\">before</span>\n" : "before\n";
    ASSERT_EQ(body.compare(0, head.size(), head), 0);
    // Kept lines and notes of lines lost, in order: a writer that freed a
    // batch during the flood makes one note more, each with its message.
    const char* note = format
                           ? "<span class=\"missed\">[not logged: %u lines, the disk was too slow]"
                           : "[not logged: %u lines, the disk was too slow]";
    size_t at = head.size();
    int written = 0, missed = 0;
    std::vector<std::string> notes;
    for (;;) {
      unsigned n = 0;
      if (body.compare(at, kept.size(), kept) == 0) {
        at += kept.size();
        written++;
      } else if (sscanf(body.c_str() + at, note, &n) == 1) {
        missed += (int)n;
        notes.push_back(std::to_string(n) + " lines were not logged");
        at = body.find('\n', at) + 1;
      } else {
        break;
      }
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(missed, 0);
    EXPECT_EQ(written + missed, lines);
    const std::string tail = format ? "<span class=\"white\">after</span>\n" : "after\n";
    EXPECT_EQ(body.substr(at), tail);
    ASSERT_EQ(host.messages.size(), notes.size());
    for (size_t i = 0; i < notes.size(); i++)
      EXPECT_NE(host.messages[i].find(notes[i]), std::string::npos) << host.messages[i];
    unlink(
        (dir / ("logs/Ann/" + std::string(format ? "2027-03-04.html" : "2027-03-04.txt"))).c_str());
  }
}

// A last write cut anywhere (a kill between two pages of it) is mended on
// the next open: the lines before it are kept, the page is whole again.
TEST_F(SessionLog, TornLastWriteIsMendedOnTheNextOpen) {
  for (int format : {pelk_session_log::format_text, pelk_session_log::format_html}) {
    SCOPED_TRACE(format);
    const char* name = format ? "2027-03-04.html" : "2027-03-04.txt";
    log.configure(true, format, "Ann");
    show("first line\n");
    show("second <line>\n", 0xff5555);
    log.configure(false, format, "Ann");
    const std::string old_file = file("Ann", name);
    log.configure(true, format, "Ann");
    show("third & last\n", 0x00aa00);
    show("\n");
    log.configure(false, format, "Ann");
    const std::string new_file = file("Ann", name);
    const size_t old_end = format ? old_file.size() - foot.size() : old_file.size();
    // Every moment of the last write: its first k bytes over the old file.
    for (size_t k = 0; k <= new_file.size() - old_end; k++) {
      SCOPED_TRACE(k);
      std::string torn = new_file.substr(0, old_end + k);
      if (torn.size() < old_file.size()) torn += old_file.substr(torn.size());
      write_file(dir / ("logs/Ann/" + std::string(name)), torn);
      log.configure(true, format, "Ann");
      show("after\n");
      log.configure(false, format, "Ann");
      const std::string mended = file("Ann", name);
      if (format) {
        EXPECT_EQ(page_fault(mended), "");
        EXPECT_EQ(body_of(mended).rfind(body_of(old_file), 0), 0u);
        const std::string tail = "\n<span class=\"white\">after</span>\n" + foot;
        EXPECT_EQ(mended.substr(mended.size() - tail.size()), tail);
      } else {
        EXPECT_EQ(mended.rfind(old_file, 0), 0u);
        EXPECT_EQ(mended.substr(mended.size() - 7), "\nafter\n");
      }
    }
    unlink((dir / ("logs/Ann/" + std::string(name))).c_str());
  }
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
