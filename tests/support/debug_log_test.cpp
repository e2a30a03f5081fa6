/*
 * Exercises the debug log and the signal-safe log file by writing through them and reading the
 * resulting files back. The debug log is process-wide state: a name is set first, the file is
 * opened by the first line written, and the name cannot change until the file is closed. Log
 * level, suppressed classes, temp directories, standard output and file-size limits are global
 * too, so the tests that change them put them back. Failures are produced with real means such as
 * links, missing directories and size limits.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/debug_log.h"
#include "support/logfile.h"
#include "support/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

// The search resumes one character after each hit, so overlapping matches would be counted
// separately.
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Puts the log back to "nothing named, nothing open" around each test.
class debug_log_test : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    pelk_set_temp_directories(nullptr);
  }
  // Closes only when a file is open, because closing without one logs an error, and that error
  // line would itself open the named file. The close must also come before the name is cleared,
  // since a name is refused while the file is open.
  static void reset() {
    if (is_debug_logfile_open()) pelk_client_debug_logfile_close();
    pelk_client_set_debug_logfile_name(nullptr);
    library_log_set_enabled(1);
    library_log_set_suppressed(0);
  }
};

// A line is written when logging is enabled, its class is not wholly suppressed and the level is
// high enough: 1 for ordinary classes, 3 once the verbose bit is present. Suppression removes bits
// before the level is judged. So verbose plus error at level 1 is dropped, but with verbose
// suppressed only error remains and the line is written.
TEST_F(debug_log_test, ClassesAgainstLevelSuppressionAndEnabledFlag) {
  struct {
    int level;
    int log_class;
    int suppressed;
    int enabled;
    bool written;
  } cases[] = {
      {1, LOG_ERROR, 0, 1, true},
      {0, LOG_ERROR, 0, 1, false},
      {1, LOG_STARTUP_FAILURE, 0, 1, true},
      {1, LOG_TLS_WARNING2, 0, 1, true},
      {1, LOG_VERBOSE, 0, 1, false},
      {2, LOG_VERBOSE, 0, 1, false},
      {3, LOG_VERBOSE, 0, 1, true},
      {0, LOG_VERBOSE, 0, 1, false},
      {1, LOG_VERBOSE | LOG_ERROR, 0, 1, false},
      // Suppressing the verbose bit leaves an ordinary class.
      {1, LOG_VERBOSE | LOG_ERROR, LOG_VERBOSE, 1, true},
      {3, LOG_ERROR, LOG_ERROR, 1, false},
      {3, LOG_ERROR | LOG_WARNING, LOG_ERROR, 1, true},
      {3, LOG_WARNING, LOG_ERROR | LOG_WARNING, 1, false},
      {3, LOG_ERROR, 0, 0, false},
  };
  for (const auto& c : cases) {
    log_capture log(c.level);
    library_log_set_suppressed(c.suppressed);
    library_log_set_enabled(c.enabled);
    library_log("the line", c.log_class);
    // The global settings go back before the check, so the next case and the end of this capture
    // start from the defaults.
    library_log_set_suppressed(0);
    library_log_set_enabled(1);
    EXPECT_EQ(log.contains("the line\n"), c.written)
        << "level " << c.level << " class " << c.log_class << " suppressed " << c.suppressed;
  }
}

TEST_F(debug_log_test, DebugLogIgnoresLevelAndCutsLongLines) {
  // Level 0 silences library_log, yet both debug_log calls below must still arrive.
  log_capture log(0);
  EXPECT_EQ(debug_log("%s=%d\n", "value", 7), 1);
  std::string big(20000, 'x');
  EXPECT_EQ(debug_log("%s", big.c_str()), 1);
  library_log(nullptr, LOG_ERROR);
  std::string text = log.text();
  EXPECT_EQ(text.substr(0, 8), "value=7\n");
  // The 8 bytes of the first line plus 10239 of the 20000 x characters. The cut call still returns
  // 1, and the null text given to library_log adds nothing.
  EXPECT_EQ(text.size(), 8u + 10239u);
}

TEST_F(debug_log_test, ExplicitNameOpensLazilyIntoAnEmptiedFile) {
  test_dir dir;
  std::string file = dir / "named.txt";
  write_file(file, "OLDOLDOLDOLDOLDOLDOLD");
  ASSERT_EQ(pelk_client_set_debug_logfile_name(file.c_str()), 1);
  // Setting the name touches no file; the first debug_log call opens it.
  EXPECT_FALSE(is_debug_logfile_open());
  EXPECT_EQ(debug_log("new\n"), 1);
  EXPECT_TRUE(is_debug_logfile_open());
  EXPECT_STREQ(get_debug_logfile_name(), file.c_str());
  // A shorter run leaves nothing of the run before.
  EXPECT_EQ(read_file(file), "new\n");

  // Names cannot change while the file is open.
  EXPECT_EQ(pelk_client_set_debug_logfile_name((dir / "other.txt").c_str()), 0);
  EXPECT_EQ(pelk_client_set_autoopen_debug_logfile_name("x.txt"), 0);
  // The refusals are logged into the file that is still open, so their text is looked for there.
  std::string text = read_file(file);
  EXPECT_NE(text.find("Error in pelk_client_set_debug_logfile_name(), logfile already open.\n"),
            std::string::npos);
  EXPECT_NE(
      text.find("Error in pelk_client_set_autoopen_debug_logfile_name(), logfile already open.\n"),
      std::string::npos);
  // Opening twice still returns 1, because a file is open, but it logs an error as well.
  EXPECT_EQ(pelk_client_try_open_debug_logfile(), 1);
  EXPECT_NE(read_file(file).find(
                "Error in pelk_client_try_open_debug_logfile(), logfile already open.\n"),
            std::string::npos);

  EXPECT_EQ(pelk_client_debug_logfile_close(), 1);
  EXPECT_FALSE(is_debug_logfile_open());
  // The refused automatic name must not have been stored.
  EXPECT_EQ(get_autoopen_debug_logfile_name(), nullptr);
}

TEST_F(debug_log_test, CloseWithoutOpenFileIsAnError) {
  test_dir dir;
  std::string file = dir / "named.txt";
  pelk_client_set_debug_logfile_name(file.c_str());
  EXPECT_EQ(pelk_client_debug_logfile_close(), 0);
  // The error line itself opens the named file.
  EXPECT_EQ(read_file(file), "Error in pelk_client_debug_logfile_close(), no logfile open.\n");
}

// The link has an ordinary log name but leads to another file. Both the failed call and the
// unchanged target matter: opening through the link would already have emptied the target, even
// with nothing written.
TEST_F(debug_log_test, SymbolicLinksAreRefused) {
  test_dir dir;
  std::string victim = dir / "victim.txt";
  write_file(victim, "precious");
  std::string link = dir / "vornhold_tarnlink.txt";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  pelk_client_set_debug_logfile_name(link.c_str());
  EXPECT_EQ(debug_log("overwrite?\n"), 0);
  EXPECT_EQ(debug_logfile_failed(), 1);
  EXPECT_EQ(read_file(victim), "precious");
}

TEST_F(debug_log_test, ForeignOwnedFileIsRefusedAndKeptWhole) {
  // Only root can give a file away, and root could also write to it afterwards. The refusal
  // therefore has to come from the ownership check and not from a permission error.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  test_dir dir;
  std::string file = dir / "vornhold_tarnlink.txt";
  write_file(file, "someone else's");
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  pelk_client_set_debug_logfile_name(file.c_str());
  EXPECT_EQ(debug_log("overwrite?\n"), 0);
  EXPECT_EQ(debug_logfile_failed(), 1);
  // Intact content shows that the owner is checked before the file is emptied.
  EXPECT_EQ(read_file(file), "someone else's");
}

TEST_F(debug_log_test, AutomaticNameFallsThroughToFirstWritableDirectory) {
  test_dir dir;
  ASSERT_EQ(mkdir((dir / "second").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir / "third").c_str(), 0700), 0);
  // The first directory does not exist, so the search moves on to the second. It must stop there,
  // which is why the third is checked to be untouched.
  std::vector<std::string> dirs = {dir / "missing/", dir / "second/", dir / "third/"};
  pelk_set_temp_directories(&dirs);
  ASSERT_EQ(pelk_client_set_autoopen_debug_logfile_name("vornhold_tarnlink.txt"), 1);
  EXPECT_EQ(debug_log("hello\n"), 1);
  std::string expected = dir / "second/vornhold_tarnlink.txt";
  EXPECT_STREQ(get_debug_logfile_name(), expected.c_str());
  // The automatic name stays as it was given, while the full path that was found is reported by
  // get_debug_logfile_name.
  EXPECT_STREQ(get_autoopen_debug_logfile_name(), "vornhold_tarnlink.txt");
  EXPECT_EQ(read_file(expected), "hello\n");
  EXPECT_FALSE(exists(dir / "third/vornhold_tarnlink.txt"));
  EXPECT_EQ(debug_logfile_failed(), 0);
}

// After every directory has failed, logging stays off: later lines return 0 without a new search.
// Only a newly set name clears the failure, and the next line then opens that file.
TEST_F(debug_log_test, NoWritableDirectoryTurnsLoggingOffWithLastNameTried) {
  test_dir dir;
  std::vector<std::string> dirs = {dir / "a/", dir / "b/"};
  pelk_set_temp_directories(&dirs);
  pelk_client_set_autoopen_debug_logfile_name("vornhold_tarnlink.txt");
  EXPECT_EQ(debug_log("dropped\n"), 0);
  EXPECT_EQ(debug_logfile_failed(), 1);
  EXPECT_FALSE(is_debug_logfile_open());
  std::string last = dir / "b/vornhold_tarnlink.txt";
  EXPECT_STREQ(get_debug_logfile_name(), last.c_str());

  // Creating the directory later does not bring logging back by itself...
  ASSERT_EQ(mkdir((dir / "b").c_str(), 0700), 0);
  EXPECT_EQ(debug_log("still dropped\n"), 0);
  EXPECT_FALSE(exists(last));
  // ...naming a file does.
  std::string named = dir / "b/named.txt";
  EXPECT_EQ(pelk_client_set_debug_logfile_name(named.c_str()), 1);
  EXPECT_EQ(debug_logfile_failed(), 0);
  EXPECT_EQ(debug_log("back\n"), 1);
  EXPECT_EQ(read_file(named), "back\n");
}

TEST_F(debug_log_test, TmpdirIsSearchedFirst) {
  test_dir dir;
  scoped_env tmpdir("TMPDIR", dir.path().c_str());
  pelk_client_set_autoopen_debug_logfile_name("vornhold_tarnlink.txt");
  EXPECT_EQ(debug_log("in tmpdir\n"), 1);
  EXPECT_EQ(read_file(dir / "vornhold_tarnlink.txt"), "in tmpdir\n");
}

TEST_F(debug_log_test, NeitherNameWritesToStandardOutput) {
  test_dir dir;
  std::string file = dir / "stdout.txt";
  // Text already buffered must leave before the descriptor is switched, or it would end up in the
  // test file.
  fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  dup2(fileno(f), STDOUT_FILENO);
  // Level 3 makes the log announce that it is using standard output, which is the first line
  // expected below.
  debug_level = 3;
  debug_log("to stdout\n");
  debug_level = 1;
  // The log's own text must be flushed while descriptor 1 still points at the file; after the dup2
  // it would go to the real output.
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  fclose(f);
  EXPECT_EQ(read_file(file), "pelk_client_try_open_debug_logfile() - using STDOUT.\nto stdout\n");
  // Standard output has no file name, so the name stays null although the log was written.
  EXPECT_EQ(get_debug_logfile_name(), nullptr);
}

TEST_F(debug_log_test, ThreadsOpenOnceAndNeverInterleaveLines) {
  test_dir dir;
  std::string file = dir / "threads.txt";
  pelk_client_set_debug_logfile_name(file.c_str());
  constexpr int threads = 4;
  constexpr int lines = 300;
  // The flags and ids are static because the thread function is a lambda without captures. They
  // also stay valid if the wait below gives up while threads still run. Both flags are set again
  // at the start so that a repeated run does not see old values.
  static std::atomic<int> done{0};
  done = 0;
  static std::atomic<bool> go{false};
  go = false;
  static int ids[threads] = {0, 1, 2, 3};
  for (int t = 0; t < threads; t++) {
    ASSERT_EQ(pelk_thread_create(
                  "logger",
                  [](void* arg) {
                    int id = *static_cast<int*>(arg);
                    while (!go) sleep_ms(1);
                    std::string payload(200, static_cast<char>('a' + id));
                    for (int i = 0; i < lines; i++)
                      debug_log("%d:%04d:%s\n", id, i, payload.c_str());
                    done++;
                  },
                  &ids[t]),
              1);
  }
  int saved_level = debug_level;
  debug_level = 3;  // so the open is logged too
  // All threads wait for this flag, so their first lines compete for the one lazy open.
  go = true;
  // Waits at most 1000 times 10 ms, about ten seconds, so a deadlock in the log fails the test and
  // does not hang it.
  for (int i = 0; i < 1000 && done < threads; i++) sleep_ms(10);
  debug_level = saved_level;
  ASSERT_EQ(done.load(), threads);
  pelk_client_debug_logfile_close();

  std::string text = read_file(file);
  EXPECT_EQ(count_of(text, "opened logfile"), 1u);
  std::vector<int> next(threads, 0);
  size_t pos = 0;
  int seen = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.find("opened logfile") != std::string::npos) continue;
    // The id and its colon take 2 characters, the four-digit number and its colon 5, and the
    // payload 200. Any mixing of two lines changes this length or the content checked below.
    ASSERT_EQ(line.size(), 2u + 5u + 200u) << line;
    int id = line[0] - '0';
    ASSERT_GE(id, 0);
    ASSERT_LT(id, threads);
    // Each thread's numbers must rise by one from 0. Lines of different threads may alternate, but
    // no thread's lines may be lost, doubled or reordered.
    EXPECT_EQ(std::stoi(line.substr(2, 4)), next[id]++);
    EXPECT_EQ(line.substr(7), std::string(200, static_cast<char>('a' + id)));
    seen++;
  }
  EXPECT_EQ(seen, threads * lines);
}

// "//debugfilename" on the main thread while the updater logs: every line
// the thread was told was written is whole in one of the files, and no
// write meets a closed descriptor (ThreadSanitizer: scripts/test.sh).
TEST_F(debug_log_test, ThreadLogsWhileTheFileIsSwitched) {
  // Counts the calls that returned 1 and compares that with the whole lines found in all the
  // files. The logger never names or closes a file itself, but its writes may trigger the lazy
  // open at any moment between the main thread's close and the next name.
  test_dir dir;
  // A fresh name for every switch: each open empties its file.
  constexpr int switches = 200;
  std::vector<std::string> files;
  for (int k = 0; k <= switches; k++) files.push_back(dir / ("log" + std::to_string(k) + ".txt"));
  files.push_back(dir / "stdout.txt");
  // Between the close and the next name the lazy open takes standard output.
  fflush(stdout);
  int saved_stdout = dup(STDOUT_FILENO);
  FILE* out = fopen(files.back().c_str(), "w");
  ASSERT_NE(out, nullptr);
  dup2(fileno(out), STDOUT_FILENO);
  pelk_client_set_debug_logfile_name(files[0].c_str());
  ASSERT_EQ(pelk_client_try_open_debug_logfile(), 1);

  std::atomic<bool> stop{false};
  int written = 0;
  std::thread logger([&] {
    // The second condition guarantees at least 200 lines even if all the switches finish before
    // the thread gets going.
    for (int i = 0; !stop || i < switches; i++) {
      if (debug_level >= 1) written += debug_log("thread line %06d\n", i);
    }
  });
  for (int k = 1; k <= switches; k++) {
    pelk_client_debug_logfile_close();
    // Refused while the logger has the standard output open; close that too.
    while (!pelk_client_set_debug_logfile_name(files[k].c_str())) pelk_client_debug_logfile_close();
    pelk_client_try_open_debug_logfile();
    // Alternates between 2 and 1 and never reaches 0, so the level changes while the logger reads
    // it but its test still passes.
    debug_level = 1 + k % 2;
  }
  stop = true;
  // The thread must have ended before its plain int counter is read and before the files are
  // compared with it.
  logger.join();
  debug_level = 1;
  pelk_client_debug_logfile_close();
  fflush(stdout);
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  fclose(out);

  size_t lines = 0;
  for (const std::string& f : files) {
    std::string text = read_file(f);
    for (size_t at = text.find("thread line "); at != std::string::npos;
         at = text.find("thread line ", at + 1)) {
      // A whole line is 12 characters of text, 6 digits and the newline, so the newline belongs at
      // offset 18 and the line takes 19 bytes.
      ASSERT_LE(at + 19, text.size());
      EXPECT_EQ(text[at + 18], '\n') << text.substr(at, 19);
      lines++;
    }
  }
  // Equality catches both a line reported as written but lost and a line written but reported as
  // refused.
  EXPECT_EQ(lines, static_cast<size_t>(written));
}

TEST_F(debug_log_test, FailingLogFileReportsIntoItselfWithoutRecursing) {
  test_dir dir;
  std::string file = dir / "small.txt";
  pelk_client_set_debug_logfile_name(file.c_str());
  // Opens the file and writes 6 bytes before the limit applies, so only later writes can fail.
  ASSERT_EQ(debug_log("start\n"), 1);

  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // By default this signal would end the process when the limit is passed. Ignored, it lets the
  // write fail with an error code, which is the case under test.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  std::string big(100, 'q');
  // The failure report goes back into the same failing file and must end.
  int first = debug_log("%s\n", big.c_str());
  int second = debug_log("%s\n", big.c_str());
  // The limit holds for the whole process, so it is lifted before any check could need to print.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(is_debug_logfile_open());
  // The 6 bytes of the start line and the first 58 of the long line fill the 64 allowed. Neither
  // the second line nor the failure reports found room.
  EXPECT_EQ(read_file(file).size(), 64u);
}

// The lowest value is the hard case: its magnitude does not fit in a long long, so simply negating
// it would overflow.
TEST(SignalSafeLogfile, WriteIntWithoutFormatting) {
  test_dir dir;
  struct {
    long long number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-42, "-42"},
      {1234567890, "1234567890"},
      {LLONG_MAX, "9223372036854775807"},
      {LLONG_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    // The distance from the start of the table is the case's index, which gives each case its own
    // file, n0 to n4.
    std::string file = dir / ("n" + std::to_string(&c - cases));
    pelk_signal_safe_logfile log;
    ASSERT_EQ(log.open(file.c_str()), 1);
    EXPECT_EQ(log.write_int(c.number), 1);
    log.close();
    EXPECT_EQ(read_file(file), c.text);
  }
}

TEST(SignalSafeLogfile, NullTextAndClosedFile) {
  test_dir dir;
  pelk_signal_safe_logfile log;
  EXPECT_EQ(log.open(nullptr), 0);
  EXPECT_EQ(log.open((dir / "missing/x").c_str()), 0);
  // The same object opens normally after two failed attempts, so a failed open leaves it usable.
  ASSERT_EQ(log.open((dir / "f").c_str()), 1);
  // A null text is written as a visible marker and counts as success.
  EXPECT_EQ(log.write(nullptr), 1);
  log.close();
  EXPECT_EQ(read_file(dir / "f"), "(null)");
}

TEST(SignalSafeLogfile, RecursionLimiterReportsOnceAtDepth25) {
  test_dir dir;
  pelk_signal_safe_logfile log;
  ASSERT_EQ(log.open((dir / "f").c_str()), 1);
  int saved = debug_level;
  debug_level = 1;
  // Raises the nesting depth to 25, where a write is refused and the limiter reports it in the
  // file. At 26 the write is refused silently. Taking 26 away returns to 0, so the last write
  // succeeds.
  log.enter_for_test(25);
  EXPECT_EQ(log.write("nested"), 0);
  log.enter_for_test(1);
  EXPECT_EQ(log.write("deeper"), 0);
  log.enter_for_test(-26);
  EXPECT_EQ(log.write("top\n"), 1);
  debug_level = saved;
  log.close();
  EXPECT_EQ(read_file(dir / "f"),
            "Error in pelk_signal_safe_logfile::write(), recursion limiter triggered.\ntop\n");
}

// Reports go to the debug log, which the capture reads. The four writes fail, fail, succeed and
// fail. The second failure directly follows a reported one and stays silent, and the fourth comes
// after a success and is reported again, giving two reports.
TEST(SignalSafeLogfile, ReportsOnlyFirstFailedWriteInARow) {
  test_dir dir;
  log_capture capture(1);
  std::string file = dir / "limited";
  pelk_signal_safe_logfile log;
  ASSERT_EQ(log.open(file.c_str()), 1);

  // A file-size limit makes writes past 4096 bytes fail.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);

  std::string big(5000, 'z');
  // Only 4096 of the 5000 bytes fit, so the call fails with the file filled to its limit. The
  // short write after it then fails as well.
  int first = log.write(big.c_str());
  int second = log.write("more");
  ASSERT_EQ(log.open(file.c_str()), 1);  // back to the start of the file
  int third = log.write("ok");
  log.close();
  ASSERT_EQ(log.open(file.c_str()), 1);
  int fourth = log.write(big.c_str());
  log.close();

  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(third, 1);
  EXPECT_EQ(fourth, 0);
  EXPECT_EQ(count_of(capture.text(), "Error in pelk_signal_safe_logfile::write(), write failed.\n"),
            2u);
}

}  // namespace

namespace {

// A line repeated in a row is written three times, then counted; the count
// is written when another line comes and when the file closes.
TEST_F(debug_log_test, RepeatedLinesAreCountedNotWritten) {
  test_dir dir;
  std::string file = dir / "log.txt";
  ASSERT_EQ(pelk_client_set_debug_logfile_name(file.c_str()), 1);
  for (int i = 0; i < 100000; i++) debug_log("null divert channel?\n");
  // A different line brings out the pending count: 100000 lines less the 3 written leaves 99997.
  // Two equal lines stay below the threshold and are both written plainly.
  debug_log("other\n");
  debug_log("other\n");
  // A line cut in two is never taken for a repeat.
  debug_log("part");
  debug_log("part");
  debug_log("\n");
  for (int i = 0; i < 5; i++) debug_log("last\n");
  // At exit the count is written without closing; a second flush adds nothing.
  debug_log_flush_repeats();
  debug_log_flush_repeats();
  // Read before the close, so the comparison at the end shows that the close adds no second count
  // after a flush.
  const std::string at_exit = read_file(file);
  ASSERT_EQ(pelk_client_debug_logfile_close(), 1);
  EXPECT_EQ(read_file(file),
            "null divert channel?\nnull divert channel?\nnull divert channel?\n"
            "last message repeated 99997 times\n"
            "other\nother\npartpart\n"
            "last\nlast\nlast\nlast message repeated 2 times\n");
  EXPECT_EQ(at_exit, read_file(file));
}

// Past the size limit one last line says so and nothing more is written,
// whatever comes; a file opened again starts with the whole limit.
TEST_F(debug_log_test, StopsAtTheSizeLimitWithOneLastLine) {
  test_dir dir;
  std::string file = dir / "log.txt";
  ASSERT_EQ(pelk_client_set_debug_logfile_name(file.c_str()), 1);
  // Each line takes 18 bytes, so this is enough to fill the file and then try 1000 more, about
  // 18000 bytes past the limit.
  const long long lines = debug_log_size_limit / 18 + 1000;
  int refused = 0;
  for (long long i = 0; i < lines; i++)
    if (!debug_log("line %012lld\n", i)) refused++;  // 18 bytes, never the same
  library_log("after the limit", LOG_ERROR);
  ASSERT_EQ(pelk_client_debug_logfile_close(), 1);
  std::string text = read_file(file);
  // The bounds leave room for the closing notice and for a last line that did not fit.
  EXPECT_LE(static_cast<long long>(text.size()), debug_log_size_limit + 200);
  EXPECT_GE(static_cast<long long>(text.size()), debug_log_size_limit - 100);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(count_of(text, "size limit"), 1u);
  // library_log obeys the same limit as debug_log; even an error is dropped.
  EXPECT_EQ(text.find("after the limit"), std::string::npos);
  const std::string tail = "Debug log reached its size limit of " +
                           std::to_string(debug_log_size_limit) +
                           " bytes; nothing more is written.\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  // The same name is used again, so the new file must begin empty and with its allowance restored.
  ASSERT_EQ(pelk_client_set_debug_logfile_name(file.c_str()), 1);
  EXPECT_EQ(debug_log("fresh\n"), 1);
  ASSERT_EQ(pelk_client_debug_logfile_close(), 1);
  EXPECT_EQ(read_file(file), "fresh\n");
}

}  // namespace
