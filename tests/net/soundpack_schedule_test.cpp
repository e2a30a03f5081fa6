// The sound-pack schedule: one pass of the updater thread with its
// directory check and lock file, two client processes at once, and the
// thread itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/soundpack_updater.h"
#include "tests/net/http_test_servers.h"
#include "tests/net/net_test_support.h"
#include "tests/net/updater_test_support.h"
#include "tests/support/log_capture.h"

// POSIX leaves this declaration to the program. It must stay outside the unnamed namespace, where
// it would name a different variable with no definition. spawn_cycle() passes it on so that the
// child gets this process's environment.
extern char** environ;

namespace {

// Fields not set here keep their defaults, and the tests compare run_cycle() results with those,
// such as failure_delay_ms. The config folder need not exist; a pass creates what it needs.
pelk_soundpack_settings settings_for(const std::string& config, int port) {
  pelk_soundpack_settings s;
  s.config_directory = config;
  s.host = "127.0.0.1";
  s.port = port;
  s.idle_timeout_ms = 3000;
  return s;
}

TEST(SoundpackSchedule, UnusableDirectoryIsLoggedAndTheNetworkLeftAlone) {
  log_capture log;
  temp_dir dir;
  // The server's handler runs while run_cycle() occupies the test's thread, so the counter is
  // shared between threads.
  std::atomic<int> connections{0};
  raw_http_server server([&](int, const std::string&) {
    connections++;
    return false;
  });
  // The configuration "directory" is a file: no sound pack folder fits in it.
  const std::string config = dir.file("config");
  write_bytes(config, "not a folder");
  const pelk_soundpack_settings s = settings_for(config, server.port());
  // A pass has no separate success flag: the delay it returns before the next pass tells success
  // from failure.
  EXPECT_EQ(s.failure_delay_ms, pelk_soundpack_updater::run_cycle(s));
  EXPECT_TRUE(log.contains("Unable to create soundpack directory '" + config + "/soundpack/'.\n"));
  // Gives a late connection 100 ms to show up before the counts are checked.
  usleep(100 * 1000);
  EXPECT_EQ(0, connections);
  EXPECT_TRUE(server.requests().empty());
}

TEST(SoundpackSchedule, SuccessSleepsSixHoursFailureTenMinutes) {
  if (!nginx_server::available()) GTEST_SKIP() << "nginx not installed";
  log_capture log;
  temp_dir dir;
  pack_site site;
  site.www = dir.file("www");
  site.files = {{"bell.ogg", "ding"}, {"rooms/rain.ogg", "drip drip"}};
  ASSERT_TRUE(site.publish());
  nginx_server server;
  ASSERT_TRUE(server.start(dir.file("nginx"), site.www)) << server.error();

  const std::string config = dir.file("Vornhold");
  pelk_soundpack_settings s = settings_for(config, server.port());
  // Six hours are 6 * 60 * 60 * 1000 = 21600000 ms; the ten minutes expected below are 600000 ms.
  EXPECT_EQ(21600000, pelk_soundpack_updater::run_cycle(s));
  EXPECT_EQ("drip drip", slurp(config + "/soundpack/rooms/rain.ogg"));
  EXPECT_TRUE(path_exists(config + "/soundpack/download.lck"));  // left on disk, unlocked
  EXPECT_TRUE(log.contains("2/2 files successfully updated.\n"));
  EXPECT_TRUE(log.contains("Soundpack update success, sleeping six hours.\n"));

  // The second pass uses the same folder with a dead port. It gets as far as fetching the list,
  // which also shows that the first pass released its lock.
  s.port = unused_loopback_port();
  EXPECT_EQ(600000, pelk_soundpack_updater::run_cycle(s));
  EXPECT_TRUE(log.contains(
      "Error fetching update file 'file_manifest_audio.txt.gz' from remote server, aborting update.\n"));
  EXPECT_TRUE(log.contains("Soundpack update failed?  Trying again in ten minutes.\n"));
}

// A clock that moves on one second every second reading, keeping what it
// said. Only the updater's progress lines read it, on the test's thread.
std::vector<int64_t> progress_readings;
int64_t half_second_clock() {
  // The time follows from the number of earlier readings, by integer division: readings 0 and 1
  // give 5000, readings 2 and 3 give 5001. The list must therefore be emptied before each run that
  // uses this clock.
  const int64_t now = 5000 + int64_t(progress_readings.size()) / 2;
  progress_readings.push_back(now);
  return now;
}

TEST(SoundpackSchedule, ProgressLinesComeAtMostOnceASecondAndNoneInTheFirst) {
  log_capture log(3);
  temp_dir dir;
  pack_site site;
  std::string big(300 * 1024, '\0');
  for (size_t i = 0; i < big.size(); i++) big[i] = char('a' + i % 26);
  site.files = {{"big.ogg", big}, {"bell.ogg", "ding"}};
  const std::string list = gzip_text(site.list_text());
  raw_http_server server([&](int fd, const std::string& request) {
    // Any request that names neither sound file gets the compressed list.
    std::string body = list;
    if (request.find("/big.ogg") != std::string::npos) body = big;
    if (request.find("/bell.ogg") != std::string::npos) body = "ding";
    raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
    return false;
  });
  const std::string config = dir.file("Vornhold");
  pelk_soundpack_settings s = settings_for(config, server.port());
  s.progress_clock = half_second_clock;
  progress_readings.clear();
  ASSERT_EQ(s.success_delay_ms, pelk_soundpack_updater::run_cycle(s));
  ASSERT_EQ(big, slurp(config + "/soundpack/big.ogg"));

  // The first reading is the run's start; a line is due at each reading
  // that begins a later second, and only there.
  ASSERT_GE(progress_readings.size(), 8u);
  // Counts the steps to a new second: readings 5000, 5000, 5001, 5001, 5002 make two lines due.
  // The opening second adds none, because the loop starts at the second reading.
  int due = 0;
  for (size_t i = 1; i < progress_readings.size(); i++)
    due += progress_readings[i] != progress_readings[i - 1];
  const std::string text = log.text();
  std::vector<double> percents;
  const std::string head = "Soundpack ", tail = "% complete.\n";
  for (size_t p = text.find(head); p != std::string::npos; p = text.find(head, p + 1)) {
    const size_t end = text.find(tail, p);
    // Other log lines also start with "Soundpack ", such as the one about success. A line break
    // between head and tail means the tail belongs to a later line, so this match is skipped;
    // otherwise std::stod would be handed text that is not a number.
    if (end == std::string::npos || text.find('\n', p) < end) continue;
    percents.push_back(std::stod(text.substr(p + head.size(), end - p - head.size())));
  }
  // Equality checks both directions: no line too many within one second, and none left out when a
  // new second begins.
  EXPECT_EQ(int(percents.size()), due) << text;
  for (size_t i = 0; i < percents.size(); i++) {
    EXPECT_LE(percents[i], 100.0);
    if (i > 0) {
      EXPECT_GE(percents[i], percents[i - 1]);
    }
  }
}

// Starts a program with its standard output sent to the file out and returns its pid, or -1 if it
// could not be started. args[0] must be a path, since posix_spawn does not search PATH. The caller
// has to collect the child with waitpid.
pid_t spawn_cycle(const std::vector<std::string>& args, const std::string& out) {
  // posix_spawn wants pointers to writable characters, so the arguments are copied. argv points
  // into these strings, which must stay unchanged until the call has returned.
  std::vector<std::string> a = args;
  std::vector<char*> argv;
  for (std::string& s : a) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // posix_spawn returns the error number itself instead of -1. The value of pid is not specified
  // after a failure, so it is set back to -1.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(SoundpackSchedule, OfTwoClientProcessesOnlyOneUpdates) {
  temp_dir dir;
  pack_site site;
  site.files = {{"bell.ogg", "ding"}};
  const std::string list = gzip_text(site.list_text());
  // The list comes slowly, so the first process still holds the lock when
  // the second one starts.
  raw_http_server server([&](int fd, const std::string& request) {
    const bool is_list = request.find("file_manifest_audio.txt.gz") != std::string::npos;
    // The lock is held for at least these 1.5 seconds, which leaves time to start the second
    // process and let it find the lock taken.
    if (is_list) usleep(1500 * 1000);
    const std::string body = is_list ? list : "ding";
    raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
    return false;
  });
  const std::string config = dir.file("Vornhold");
  const std::string port = std::to_string(server.port());
  pid_t first =
      spawn_cycle({VH_SOUNDPACK_CYCLE_TOOL, config, "127.0.0.1", port, dir.file("first.log")},
                  dir.file("first.out"));
  ASSERT_GT(first, 0);
  // Wait until the first one asked for the list, then start the second.
  for (int i = 0; i < 200 && server.requests().empty(); i++) usleep(20 * 1000);
  // A request for the list proves that the first process is past its lock. Starting the second one
  // earlier would leave open which of the two wins.
  ASSERT_EQ(1u, server.requests().size());
  pid_t second =
      spawn_cycle({VH_SOUNDPACK_CYCLE_TOOL, config, "127.0.0.1", port, dir.file("second.log")},
                  dir.file("second.out"));
  ASSERT_GT(second, 0);
  int status = 0;
  // The second process is awaited first: it gives up at the lock without any download, while the
  // first is still busy with the slow list.
  ASSERT_EQ(second, waitpid(second, &status, 0));
  // Finding the lock taken yields the same delay as a failed update, so the second client tries
  // again in ten minutes.
  EXPECT_EQ("600000\n", slurp(dir.file("second.out")));
  EXPECT_NE(
      std::string::npos,
      slurp(dir.file("second.log")).find("Soundpack update already in progress, doing nothing.\n"));
  ASSERT_EQ(first, waitpid(first, &status, 0));
  EXPECT_EQ("21600000\n", slurp(dir.file("first.out")));
  EXPECT_EQ("ding", slurp(config + "/soundpack/bell.ogg"));
  EXPECT_EQ(2u, server.requests().size());  // the list and the one file, all from the first
}

TEST(SoundpackSchedule, TheThreadUpdatesShortlyAfterItStarts) {
  if (!nginx_server::available()) GTEST_SKIP() << "nginx not installed";
  temp_dir dir;
  pack_site site;
  site.www = dir.file("www");
  site.files = {{"bell.ogg", "ding"}};
  ASSERT_TRUE(site.publish());
  nginx_server server;
  ASSERT_TRUE(server.start(dir.file("nginx"), site.www)) << server.error();
  // The thread outlives this test (it is never joined), so its folder must
  // too: it sleeps six hours after this one run.
  static temp_dir config_root;
  pelk_soundpack_settings s = settings_for(config_root.file("Vornhold"), server.port());
  s.first_delay_ms = 10;
  // A nonzero result means the updater was started; the call with default settings below must
  // return 0 instead.
  ASSERT_NE(0, pelk_soundpack_updater::start_updater(s));
  const std::string bell = config_root.file("Vornhold") + "/soundpack/bell.ogg";
  // The file is polled for about five seconds, because the thread works on its own and the test
  // has no handle to wait on.
  for (int i = 0; i < 250 && slurp(bell) != "ding"; i++) usleep(20 * 1000);
  EXPECT_EQ("ding", slurp(bell));

  log_capture log;
  EXPECT_EQ(0, pelk_soundpack_updater::start_updater(pelk_soundpack_settings()));
  EXPECT_EQ(1, log.count("sound pack updates are off"));
}

TEST(SoundpackLimits, ADrippingFileFailsItAndARunWhereEveryFileFailedRetriesInTenMinutes) {
  log_capture log;
  temp_dir dir;
  pack_site site;
  site.files = {{"bell.ogg", std::string(7000, 'b')}};
  const std::string list = gzip_text(site.list_text());
  // The value -1 stands for "stream not finished"; the handler overwrites it with the result of
  // stream_until_closed().
  std::atomic<int> hung_up{-1};
  raw_http_server server([&](int fd, const std::string& request) {
    if (request.find("file_manifest_audio.txt.gz") != std::string::npos) {
      raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                        std::to_string(list.size()) + "\r\n\r\n" + list);
      return false;
    }
    // A byte every 20 ms: never silent long enough for the idle timeout.
    hung_up = raw_http_server::stream_until_closed(
        fd, "HTTP/1.1 200 OK\r\nContent-Length: 7000\r\n\r\n", [] { return std::string("b"); },
        20000, 7000, 15000);
    return false;
  });
  pelk_soundpack_settings s = settings_for(dir.file("Vornhold"), server.port());
  // At one byte every 20 ms, about 15 bytes arrive in a 300 ms window, far below the 1000
  // required. The whole file would take 7000 * 20 ms = 140 seconds, so without this limit the pass
  // would drag on with the idle timeout never firing.
  s.min_file_progress_bytes = 1000;
  s.file_progress_window_ms = 300;
  // The list arrived intact, but its one file failed, and a run in which every file failed counts
  // as failed. Compare the "rooms" case in the next test, where one file of two arrives and the
  // run succeeds.
  EXPECT_EQ(s.failure_delay_ms, pelk_soundpack_updater::run_cycle(s));
  EXPECT_TRUE(log.contains("less than 1000 bytes in 300 ms."));
  EXPECT_TRUE(log.contains("Soundpack update failed?  Trying again in ten minutes.\n"));
  // run_cycle() can return before the server notices the closed connection, so the handler gets up
  // to 15 seconds to report.
  for (int i = 0; i < 1500 && hung_up < 0; i++) usleep(10 * 1000);
  EXPECT_EQ(1, hung_up);  // the client gave up before the server did
  EXPECT_FALSE(path_exists(dir.file("Vornhold/soundpack/bell.ogg")));
}

TEST(SoundpackLimits, LinksPlantedInThePackAreNeverWrittenThrough) {
  pack_site site;
  site.files = {{"bell.ogg", "ding"}, {"rooms/rain.ogg", "drip drip"}};
  const std::string list = gzip_text(site.list_text());
  struct planted {
    const char* name;  // below the sound pack folder
    bool to_folder;    // else to a file
    bool run_succeeds;
    const char* rain;  // rooms/rain.ogg afterwards ("": absent)
    bool link_stays;   // else the updater replaced it with its own file
  };
  // The outcome depends on where the link sits. At the lock file or the tmp folder it stops the
  // whole run; at a folder inside the pack it costs just the files below it; at the temporary file
  // it is replaced and the run completes.
  const planted cases[] = {
      {"download.lck", false, false, "", true},
      {"tmp", true, false, "", true},
      {"rooms", true, true, "", true},  // bell.ogg arrives, rain.ogg is refused
      {"tmp/update.tmp", false, true, "drip drip", false},
  };
  for (const planted& c : cases) {
    SCOPED_TRACE(c.name);
    log_capture log;
    temp_dir dir;
    const std::string pack = dir.file("Vornhold/soundpack");
    const std::string outside = dir.file("outside");
    const std::string victim = outside + "/victim";
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::create_directories(pack + "/tmp", ec));
    ASSERT_TRUE(std::filesystem::create_directories(outside, ec));
    write_bytes(victim, "mine");
    const std::string link = pack + "/" + c.name;
    // Clears the way for the "tmp" case, where the empty folder made above occupies the link's
    // place. In the other cases nothing has that name yet, so the call fails without effect.
    rmdir(link.c_str());
    ASSERT_EQ(0, symlink(c.to_folder ? outside.c_str() : victim.c_str(), link.c_str()));
    // What the outside folder held while a file was being sent: the
    // temporary file appears there only when written through a link.
    std::mutex seen_mutex;
    std::vector<std::string> seen_outside;
    raw_http_server server([&](int fd, const std::string& request) {
      const bool is_list = request.find("file_manifest_audio.txt.gz") != std::string::npos;
      const std::string body = is_list                                          ? list
                               : request.find("/bell.ogg") != std::string::npos ? "ding"
                                                                                : "drip drip";
      // The head and the first byte go out alone, which holds the download half done while the
      // handler looks at the outside folder. Content-Length already counts the whole body, so the
      // client keeps waiting for the rest.
      raw_http_server::send_all(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                  body.substr(0, 1));
      if (!is_list) {
        // The client opens its temporary file on the head; wait for it.
        const std::string in_pack = pack + "/tmp/update.tmp";
        // The outside folder starts with one entry, victim, so a second entry means something was
        // written there. The wait ends at that sign, when the temporary file shows up in the pack,
        // or after about a second.
        for (int i = 0; i < 200 && !path_exists(in_pack) && tree(outside).size() < 2; i++)
          usleep(5 * 1000);
        // The handler fills seen_outside while the test's thread is inside run_cycle(); the check
        // at the end takes the same mutex.
        std::lock_guard<std::mutex> hold(seen_mutex);
        for (const std::string& name : tree(outside)) seen_outside.push_back(name);
      }
      raw_http_server::send_all(fd, body.substr(1));
      return false;
    });
    pelk_soundpack_settings s = settings_for(dir.file("Vornhold"), server.port());
    const int delay = pelk_soundpack_updater::run_cycle(s);
    EXPECT_EQ(c.run_succeeds ? s.success_delay_ms : s.failure_delay_ms, delay);
    EXPECT_EQ("mine", slurp(victim));
    // This looks at the folder after the run. The names gathered during the transfer are checked
    // as well, since a temporary file written outside could have been renamed or deleted by now.
    EXPECT_EQ(std::vector<std::string>{"victim"}, tree(outside));
    std::lock_guard<std::mutex> hold(seen_mutex);
    for (const std::string& name : seen_outside) EXPECT_EQ("victim", name);
    // slurp() gives an empty string for a file that is absent, so "" in the table means the file
    // must not have arrived.
    EXPECT_EQ(c.rain, slurp(pack + "/rooms/rain.ogg"));
    EXPECT_EQ(c.run_succeeds ? "ding" : "", slurp(pack + "/bell.ogg"));
    if (c.link_stays) {
      char target[4096] = {};
      // readlink fails on anything but a link, so a positive length shows that the link is still
      // there. It adds no terminating zero; the zeroed buffer and the size reduced by one supply
      // it.
      EXPECT_LT(0, readlink(link.c_str(), target, sizeof target - 1));
      EXPECT_EQ(c.to_folder ? outside : victim, std::string(target));
    }
  }
}

}  // namespace
