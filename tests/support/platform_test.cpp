/*
 * Checks the platform layer: clock, folders, threads, the recursive mutex and the starting of a
 * browser opener. Clock tests feed fake tick and wall values through two globals, and TearDown
 * goes back to the real sources. Opener tests put a script named xdg-open first on PATH, so
 * pelk_http_fork() runs it as a child process and the test learns the result through files, the
 * log or the outcome calls. Results from another thread or process are polled for with a deadline.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "support/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

namespace {

uint32_t fake_tick_value;
int64_t fake_wall_value;
uint32_t fake_tick() { return fake_tick_value; }
int64_t fake_wall() { return fake_wall_value; }

class clock_test : public ::testing::Test {
 protected:
  void SetUp() override { pelk_set_tick_source(fake_tick, fake_wall); }
  void TearDown() override { pelk_set_tick_source(nullptr, nullptr); }
};

// The rows form one sequence: each reading builds on the clock state left by the row before, so
// they cannot be reordered. The first reading is the wall time in milliseconds plus 500.
TEST_F(clock_test, CountsOnAcrossTickWrapDriftsAndNeverGoesBack) {
  // This lies 296 ms before the 32-bit tick wraps. The second row reaches 4294967200, so a tick of
  // 104 means 96 + 104 = 200 ms more.
  const uint32_t start = 4294967000u;
  struct {
    uint32_t tick;
    int64_t wall;
    int64_t expected;
  } steps[] = {
      {start, 1000000, 1000000500}, {start + 200, 1000000, 1000000700},
      {104, 1000000, 1000000900},   // the tick wrapped: 200 ms later, no jump
      {1104, 1000001, 1000001900},  // in step with the wall clock
      {1104, 1000002, 1000001905},  // wall clock ahead: slew forward by 5
      {1104, 1000000, 1000001905},  // wall clock behind: slew back, but never backwards
      {2104, 1000000, 1000002895},  // keeps slewing back while ahead
  };
  // In the last row 1905 + 1000 would give 2905. The expected 2895 is 10 less, which fits a slew
  // of 5 from each of the last two calls, the first held back because the tick had not moved.
  for (const auto& s : steps) {
    fake_tick_value = s.tick;
    fake_wall_value = s.wall;
    EXPECT_EQ(now_milliseconds(), s.expected) << "tick " << s.tick;
  }
}

// Expects a start from the given wall time, not a continuation of an earlier test's clock.
TEST_F(clock_test, SecondsAndMicrosecondsFollowMilliseconds) {
  fake_tick_value = 5000;
  fake_wall_value = 1700000000;
  EXPECT_EQ(now_seconds(), 1700000000);
  EXPECT_EQ(now_microseconds(), 1700000000500000LL);
}

TEST(Clock, RealSourceIsNearWallClockAndMonotonic) {
  pelk_set_tick_source(nullptr, nullptr);
  int64_t a = now_milliseconds();
  sleep_ms(20);
  int64_t b = now_milliseconds();
  EXPECT_GE(b, a + 15);
  int64_t wall_ms = static_cast<int64_t>(time(nullptr)) * 1000;
  EXPECT_LT(std::llabs(b - wall_ms), 3000);
}

TEST(AppDataFolder, PrefersAppdataThenXdgThenHome) {
  struct {
    const char* appdata;
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/a/appdata", "/x/config", "/h", "/a/appdata"},
      {nullptr, "/x/config", "/h", "/x/config"},
      {"", "/x/config", "/h", "/x/config"},
      {nullptr, "relative/config", "/h", "/h/.config"},
      {nullptr, nullptr, "/h", "/h/.config"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    // A null value unsets the variable, so the row decides and not the developer's environment. An
    // empty APPDATA counts as unset, and a relative XDG_CONFIG_HOME is passed over for HOME.
    scoped_env a("APPDATA", c.appdata);
    scoped_env x("XDG_CONFIG_HOME", c.xdg);
    scoped_env h("HOME", c.home);
    EXPECT_EQ(pelk_app_data_folder(), c.expected);
  }
}

TEST(TempDirectories, TmpdirFirstEachEndingInSlash) {
  {
    scoped_env t("TMPDIR", "/some/dir");
    EXPECT_EQ(pelk_temp_directories(),
              (std::vector<std::string>{"/some/dir/", "/tmp/", "/var/tmp/"}));
  }
  {
    scoped_env t("TMPDIR", "/other/");
    EXPECT_EQ(pelk_temp_directories(), (std::vector<std::string>{"/other/", "/tmp/", "/var/tmp/"}));
  }
  {
    scoped_env t("TMPDIR", nullptr);
    EXPECT_EQ(pelk_temp_directories(), (std::vector<std::string>{"/tmp/", "/var/tmp/"}));
  }
}

// Polls up to 500 times, 10 ms apart, so it gives up after about five seconds. The last load
// decides, which still accepts a value that arrives during the final sleep.
bool wait_for(const std::atomic<int>& flag, int expected) {
  for (int i = 0; i < 500 && flag.load() != expected; i++) sleep_ms(10);
  return flag.load() == expected;
}

TEST(Threads, DetachedThreadRunsFunctionWithArgument) {
  // Static because the detached thread may outlive a failed test, and because a lambda without
  // captures can still name it.
  static std::atomic<int> seen{0};
  seen = 0;
  static int value = 42;
  EXPECT_EQ(
      pelk_thread_create(
          "a rather long thread name", [](void* arg) { seen = *static_cast<int*>(arg); }, &value),
      1);
  EXPECT_TRUE(wait_for(seen, 42));

  log_capture log;
  EXPECT_EQ(pelk_thread_create("none", nullptr, nullptr), 0);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads) {
  static pelk_mutex mutex;
  static std::atomic<int> stage{0};
  stage = 0;
  mutex.lock();
  mutex.lock();  // would deadlock if not recursive
  ASSERT_EQ(pelk_thread_create(
                "locker",
                [](void*) {
                  // Set before the lock call, so stage 1 only says that the thread is about to
                  // block. Stage 2 needs ownership of the mutex.
                  stage = 1;
                  mutex.lock();
                  stage = 2;
                  mutex.unlock();
                },
                nullptr),
            1);
  ASSERT_TRUE(wait_for(stage, 1));
  mutex.unlock();
  sleep_ms(30);
  EXPECT_EQ(stage.load(), 1);  // still held once
  mutex.unlock();
  EXPECT_TRUE(wait_for(stage, 2));
}

// A fake opener first on PATH records the one argument it was given.
class http_fork_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script writes a .tmp file and renames it, so whoever sees the final name finds complete
    // content. The argument count comes first and exposes a url split into several words.
    std::string script = dir_ / "xdg-open";
    write_file(script,
               "#!/bin/sh\n"
               "printf '%s|%s' \"$#\" \"$1\" > \"$VH_FAKE_OPENER_OUT.tmp\" && "
               "mv \"$VH_FAKE_OPENER_OUT.tmp\" \"$VH_FAKE_OPENER_OUT\"\n");
    chmod(script.c_str(), 0700);
    const char* old_path = getenv("PATH");
    path_ = std::make_unique<scoped_env>(
        "PATH", (dir_.path() + ":" + (old_path ? old_path : "/usr/bin:/bin")).c_str());
  }

  // What the opener received, waiting at most five seconds for it.
  std::string opened(const std::string& url) {
    std::string out = dir_ / "received";
    remove(out.c_str());
    scoped_env env("VH_FAKE_OPENER_OUT", out.c_str());
    if (!pelk_http_fork(url.c_str())) return "(not started)";
    for (int i = 0; i < 500 && !exists(out); i++) sleep_ms(10);
    // A missing file reads as an empty string, so a timeout shows up as a mismatch in the caller.
    return read_file(out);
  }

  test_dir dir_;
  // Declared after dir_ and so destroyed before it: PATH is restored before the fake opener's
  // directory goes away.
  std::unique_ptr<scoped_env> path_;
};

TEST_F(http_fork_test, OpensUrlAsOneArgumentWithoutShell) {
  struct {
    std::string url;
    std::string received;
  } cases[] = {
      {"www.vornhold.net/help", "1|http://www.vornhold.net/help"},
      {"https://www.vornhold.net/a?b=1&c=2", "1|https://www.vornhold.net/a?b=1&c=2"},
      {"http://x/$(touch pwned); touch pwned2 'q' \"",
       "1|http://x/$(touch pwned); touch pwned2 'q' \""},
  };
  // The third url holds shell syntax that would create files if a shell parsed it; it must arrive
  // literally.
  for (const auto& c : cases) EXPECT_EQ(opened(c.url), c.received);
  EXPECT_FALSE(exists("pwned"));
  EXPECT_FALSE(exists("pwned2"));
  EXPECT_FALSE(exists(dir_ / "pwned"));
}

TEST_F(http_fork_test, LogsTheUrl) {
  log_capture log;
  EXPECT_EQ(opened("example.org"), "1|http://example.org");
  EXPECT_TRUE(log.contains("pelk_http_fork() - 'http://example.org'.\n"));
}

TEST_F(http_fork_test, OpenerThatFailsIsReportedOnceAfterwards) {
  std::string url;
  // Takes out failures that earlier tests in this process may have left.
  while (pelk_http_fork_take_failure(&url)) {
  }
  // A successful opener leaves nothing to report.
  EXPECT_EQ(opened("ok.example"), "1|http://ok.example");
  // The received file appears before the script has exited, so a wrong failure report needs a
  // moment to surface.
  sleep_ms(50);
  EXPECT_EQ(pelk_http_fork_take_failure(&url), 0);

  // One that exits with a failure is reported with its url, once.
  write_file(dir_ / "xdg-open", "#!/bin/sh\nexit 3\n");
  log_capture log;
  ASSERT_EQ(pelk_http_fork("bad.example/x"), 1);
  bool reported = false;
  for (int i = 0; i < 500 && !reported; i++) {
    reported = pelk_http_fork_take_failure(&url) == 1;
    if (!reported) sleep_ms(10);
  }
  ASSERT_TRUE(reported);
  EXPECT_EQ(url, "http://bad.example/x");
  EXPECT_EQ(pelk_http_fork_take_failure(&url), 0);
  EXPECT_TRUE(log.contains("Error in pelk_http_fork(), the browser opener failed"));
}

// Every started opener has one outcome under its ticket: it worked when it
// exited 0 or is still running after the grace time, it failed otherwise.
TEST_F(http_fork_test, EachOpenerHasOneOutcomeUnderItsTicket) {
  pelk_opener_outcome o;
  while (pelk_http_fork_take_outcome(&o)) {
  }
  auto outcome_of = [&](const std::string& script, unsigned* ticket) {
    // Rewriting truncates the existing file and keeps the execute permission set in SetUp.
    write_file(dir_ / "xdg-open", script);
    EXPECT_EQ(pelk_http_fork("page.example", ticket), 1);
    o = pelk_opener_outcome();
    for (int i = 0; i < 1000 && !pelk_http_fork_take_outcome(&o); i++) sleep_ms(10);
    return o;
  };
  unsigned first = 0, second = 0, third = 0;
  const pelk_opener_outcome worked = outcome_of("#!/bin/sh\nexit 0\n", &first);
  EXPECT_EQ(worked.ticket, first);
  EXPECT_TRUE(worked.ok);
  EXPECT_EQ(worked.url, "http://page.example");
  const pelk_opener_outcome failed = outcome_of("#!/bin/sh\nexit 1\n", &second);
  EXPECT_EQ(failed.ticket, second);
  EXPECT_FALSE(failed.ok);
  // One that becomes the browser: it worked, and is not reported again when
  // it ends. It runs until told to fail; the opener after it tells it and
  // exits once it has been reaped, so its outcome comes after any second
  // one of the first.
  const std::string go = dir_ / "go", pid = dir_ / "pid";
  const pelk_opener_outcome lasting =
      outcome_of(("#!/bin/sh\necho $$ > '" + pid + "'\nwhile [ ! -e '" + go +
                  "' ]; do sleep 0.02; done\nexit 1\n")
                     .c_str(),
                 &third);
  EXPECT_EQ(lasting.ticket, third);
  EXPECT_TRUE(lasting.ok);
  unsigned fourth = 0;
  // kill -0 sends no signal and succeeds while the process exists, even as a zombie, so the loop
  // ends only after the reaping.
  const pelk_opener_outcome next =
      outcome_of(("#!/bin/sh\ntouch '" + go + "'\nwhile kill -0 $(cat '" + pid +
                  "') 2>/dev/null; do sleep 0.02; done\nexit 0\n")
                     .c_str(),
                 &fourth);
  EXPECT_EQ(next.ticket, fourth);
  EXPECT_TRUE(next.ok);
  EXPECT_EQ(pelk_http_fork_take_outcome(&o), 0);
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
}

TEST(HttpFork, MissingOpenerIsReported) {
  test_dir empty;
  // With only an empty directory on PATH the start itself fails, so the return value tells it at
  // once.
  scoped_env path("PATH", empty.path().c_str());
  log_capture log;
  EXPECT_EQ(pelk_http_fork("example.org"), 0);
  EXPECT_TRUE(log.contains("Error in pelk_http_fork(), unable to start xdg-open"));
  EXPECT_EQ(pelk_http_fork(nullptr), 0);
}

}  // namespace
