/*
 * Checks saving the scrollback to a file as an HTML page or as plain text. A pelk_log_export is
 * opened on a path with a format and a date, given runs of text with a colour and attribute bits,
 * and then committed; only after a successful commit do the tests expect the new content under
 * that path. The first tests drive the exporter directly, the later ones go through a display that
 * passes on what it has been shown. Failures are provoked with missing folders and a file size
 * limit, and must leave the earlier files as they were and no extra ones.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>
#include <string>

#include "display/ansi_display_core.h"
#include "display/log_export.h"
#include "tests/display/test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

// The newline at the end belongs to the date and lands inside the title, which is why head() has
// "</title>" on a line of its own.
const char* const date = "Tue Dec 15 10:35:07 2026\n";

std::string head() {
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
         "<html>\n<head>\n<title>Vornhold Logfile - Tue Dec 15 10:35:07 2026\n</title>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n"
         "<style type=\"text/css\">\n"
         "body     {background-color:#000000}\n"
         ".dwhite  {color:606060}\n.white   {color:a0a0a0}\n.bwhite  {color:ffffff}\n"
         ".dred    {color:550000}\n.red     {color:aa0000}\n.bred    {color:ff5555}\n"
         ".dyellow {color:774000}\n.yellow  {color:aa8800}\n.byellow {color:ffff55}\n"
         ".dgreen  {color:005500}\n.green   {color:00aa00}\n.bgreen  {color:55ff55}\n"
         ".dcyan   {color:008060}\n.cyan    {color:0080aa}\n.bcyan   {color:40ffff}\n"
         ".dblue   {color:000088}\n.blue    {color:0000cc}\n.bblue   {color:5050ff}\n"
         ".dpurple {color:550088}\n.purple  {color:aa00cc}\n.bpurple {color:ff40ff}\n"
         "</style>\n</head>\n<body><pre><tt>\n";
}
const std::string foot = "\n</tt></pre></body>\n</html>\n";

// Counts the names in a folder, leaving out "." and ".." along with any other name that starts
// with a dot. A folder that cannot be opened counts as 0.
int entries(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') n++;
    closedir(d);
  }
  return n;
}

TEST(LogExport, HtmlPageByteForByte) {
  test_dir dir;
  const std::string path = dir / "log.html";
  pelk_log_export out;
  ASSERT_EQ(out.open(path.c_str(), pelk_log_export::format_html, date), 1);
  // The colours are the digit characters of the escape codes: 0x31 is '1', red. Attribute bit 4
  // makes it bright, giving "bred", and bit 8 below makes green "dgreen". The length of 16
  // includes the newline, which stays inside the span.
  out.write_run("Hit <you> & run\n", 16, 0x31, 4);
  out.write_run("\tok", 3, 0x37, 0);
  out.write_run("dim", 3, 0x32, 8);
  ASSERT_EQ(out.commit(), 1);
  EXPECT_EQ(read_file(path),
            head() +
                "<span class=\"bred\">Hit &lt;you&gt; &amp; run\n</span>"
                "<span class=\"white\">\tok</span><span class=\"dgreen\">dim</span>" +
                foot);
  EXPECT_EQ(entries(dir.path()), 1);  // no temporary file left
}

TEST(LogExport, EmptyScrollbackAndPlainText) {
  test_dir dir;
  pelk_log_export out;
  // With no runs the page is the head and the foot, without an empty span. The same exporter is
  // opened again below once this file is committed.
  ASSERT_EQ(out.open((dir / "a.html").c_str(), pelk_log_export::format_html, date), 1);
  ASSERT_EQ(out.commit(), 1);
  EXPECT_EQ(read_file(dir / "a.html"), head() + foot);

  // Plain text: the runs and nothing else, whatever the file is called.
  ASSERT_EQ(out.open((dir / "b.html").c_str(), pelk_log_export::format_text, date), 1);
  // Colour and brightness are ignored in this format, and '<' is not escaped.
  out.write_run("a<b\n", 4, 0x31, 4);
  out.write_run("c", 1, 0, 0);
  ASSERT_EQ(out.commit(), 1);
  EXPECT_EQ(read_file(dir / "b.html"), "a<b\nc");
}

TEST(LogExport, LongRunsAreWrittenWhole) {
  test_dir dir;
  std::string run(200000, 'x');
  // Positions 0, 997, ... 199400 make 201 ampersands. Each grows from one byte to five, so the
  // escaped run has 200000 + 804 bytes. The odd step makes the escapes fall at shifting offsets
  // within any block whose size is a power of two.
  for (size_t i = 0; i < run.size(); i += 997) run[i] = '&';
  std::string expected;
  for (char c : run) expected += c == '&' ? "&amp;" : std::string(1, c);
  pelk_log_export out;
  ASSERT_EQ(out.open((dir / "l.html").c_str(), pelk_log_export::format_html, date), 1);
  // Colour 0 with no attributes is written as "white".
  out.write_run(run.data(), run.size(), 0, 0);
  ASSERT_EQ(out.commit(), 1);
  EXPECT_EQ(read_file(dir / "l.html"),
            head() + "<span class=\"white\">" + expected + "</span>" + foot);
}

TEST(LogExport, UnknownColourIsBogus) {
  log_capture log;
  // 0x30 is 48, the number in the logged message. It is the digit '0' and has no colour name,
  // while a plain 0 stands for the default white.
  EXPECT_STREQ(render_get_html_color(0x30, 0), "bogus");
  EXPECT_TRUE(log.contains("error in render_get_html_color() - bad color '48'?\n"));
  EXPECT_STREQ(render_get_html_color(0, 4), "bwhite");
  EXPECT_STREQ(render_get_html_color(0x36, 4 | 8), "bcyan");  // bright wins over dim
  // Bits 2 and 16 do not change the name.
  EXPECT_STREQ(render_get_html_color(0x35, 2 | 16), "purple");
}

TEST(LogExport, FailedSaveKeepsTheOldFile) {
  test_dir dir;
  const std::string path = dir / "log.txt";
  write_file(path, "old log");

  // A folder that is not there: nothing is created.
  pelk_log_export out;
  EXPECT_EQ(out.open((dir / "missing/x.txt").c_str(), pelk_log_export::format_text, date), 0);

  // A disk that fills up halfway: the file size limit makes writes fail.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process when a write would pass the limit. Ignored, it lets the
  // write fail with an error that the exporter can report.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_EQ(out.open(path.c_str(), pelk_log_export::format_text, date), 1);
  // 100000 bytes are far beyond the 4096 allowed, so the failure comes in the middle of the run.
  const std::string run(100000, 'y');
  out.write_run(run.data(), run.size(), 0, 0);
  // The result is kept and checked only after the limit and the signal handler are restored, as
  // both apply to the whole process, the test's own output included.
  const int committed = out.commit();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(committed, 0);
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(read_file(path), "old log");
  EXPECT_EQ(entries(dir.path()), 1);  // the old log, no leftovers
}

// The page written from a display: the title's date is the clock's, so it
// is matched by its form and then fixed for the comparison.
std::string with_fixed_date(const std::string& page) {
  // The day may begin with a space, as ctime pads it. The pattern takes in the newline before
  // "</title>", and the replacement puts it back as the last character of date.
  static const std::regex title(
      "Vornhold Logfile - [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
      "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n</title>");
  // Only the first match is replaced, so log text of the same form further down would stay as it
  // is.
  return std::regex_replace(page, title, std::string("Vornhold Logfile - ") + date + "</title>",
                            std::regex_constants::format_first_only);
}

class DisplayExport : public ::testing::Test {
 protected:
  void SetUp() override { set_up_buffer(text, 800, 100); }
  pelk_text_buffer text;
  pelk_ansi_display_core display{&text};
  test_dir dir;
};

TEST_F(DisplayExport, WritesEveryRunShownWholeWithTheRunBeingCollected) {
  const std::string long_run(10000, 'z');
  // No colour change follows the last run, so the display may still be collecting it when the
  // export starts. The export has to include it all the same.
  const std::string shown = "\x1b[1m\x1b[31mHit <you> & run\n\x1b[0mok " + long_run + "\n";
  display.display_ansi_text(shown.data(), (int)shown.size());
  // Taken before the exports and compared after them, to show that saving does not alter the
  // buffer.
  const auto lines = texts_of(text);
  const std::string html = dir / "log.html", plain = dir / "log.txt";
  ASSERT_EQ(display.export_html(html.c_str()), 1);
  // (Compared as booleans: a failure would print ten thousand letters.)
  EXPECT_TRUE(with_fixed_date(read_file(html)) ==
              head() +
                  "<span class=\"bred\">Hit &lt;you&gt; &amp; run\n</span>"
                  "<span class=\"white\">ok " +
                  long_run + "\n</span>" + foot)
      << read_file(html).substr(0, 2000);
  // The plain-text filter decides the format, not the file's name.
  ASSERT_EQ(display.export_text(html.c_str()), 1);
  // The same path held the HTML page a moment ago, so a successful save replaces the old content
  // completely. The long run has no line break inside it, however the buffer lays it out.
  EXPECT_TRUE(read_file(html) == "Hit <you> & run\nok " + long_run + "\n");
  // Saving leaves what is shown alone.
  EXPECT_EQ(texts_of(text), lines);

  // After a clear both formats still save successfully, with no runs left to write.
  display.clear();
  ASSERT_EQ(display.export_html(html.c_str()), 1);
  EXPECT_EQ(with_fixed_date(read_file(html)), head() + foot);
  ASSERT_EQ(display.export_text(plain.c_str()), 1);
  EXPECT_EQ(read_file(plain), "");
}

TEST_F(DisplayExport, AFailedSaveReportsItAndLeavesWhatWasThere) {
  display.add_text("new text\n");
  log_capture log;
  // No such folder, a folder where a file is expected, a file where the
  // folder is expected: each fails, and nothing is left behind.
  write_file(dir / "file", "old");
  mkdir((dir / "folder").c_str(), 0700);
  // Both formats are tried on each path, since each has its own entry point in the display.
  for (const char* name : {"missing/log.txt", "folder", "file/log.txt"}) {
    EXPECT_EQ(display.export_text((dir / name).c_str()), 0) << name;
    EXPECT_EQ(display.export_html((dir / name).c_str()), 0) << name;
  }
  EXPECT_EQ(read_file(dir / "file"), "old");
  // The two entries are "file" and "folder", made by the test itself.
  EXPECT_EQ(entries(dir.path()), 2);
  EXPECT_EQ(entries(dir / "folder"), 0);
}

}  // namespace
