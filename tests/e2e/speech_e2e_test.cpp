// The real client speaking through a real speech-dispatcher, started for
// the test with a private configuration: its voice is the service's
// generic output module running a command that appends the text it is
// given to a file and then waits until the test lets it finish, so the
// test reads exactly what was said and decides when saying ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_harness.h"

extern char** environ;

namespace {

// speech-dispatcher on a socket of its own, with no sound card (ALSA's
// null device) and the recording voice.
class private_speech_service {
 public:
  explicit private_speech_service(const std::string& dir)
      : dir_(dir),
        socket_(dir + "/sock"),
        spoken_(dir + "/spoken.txt"),
        free_(dir + "/voice-free") {
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/conf").c_str(), 0700);
    mkdir((dir + "/conf/modules").c_str(), 0700);
    mkdir((dir + "/log").c_str(), 0700);
    std::ofstream(dir + "/conf/speechd.conf")
        << "AudioOutputMethod \"alsa\"\n"
           "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\n"
           "DefaultModule recorder\n"
           "LogLevel 3\n";
    // One line of the file per message, whole (no splitting at
    // punctuation); while the gate file is missing the voice "speaks".
    std::ofstream(dir + "/conf/modules/recorder.conf")
        << "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> '" << spoken_
        << "'; while [ ! -e '" << free_ << "' ]; do sleep 0.02; done\"\n"
        << "AddVoice \"en\" \"MALE1\" \"recorder\"\n"
           "GenericLanguage \"en\" \"english\" \"utf-8\"\n"
           "GenericMaxChunkLength 100000\n"
           "GenericDelimiters \"\\n\"\n";
    std::ofstream(dir + "/alsa.conf") << "pcm.!default {\n  type null\n}\n";
  }

  ~private_speech_service() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!e2e::wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }

  // Empty when it runs; otherwise why it could not start.
  std::string start() {
    const std::vector<std::string> args = {"speech-dispatcher",
                                           "-s",
                                           "-t",
                                           "120",
                                           "-c",
                                           "unix_socket",
                                           "-S",
                                           socket_,
                                           "-C",
                                           dir_ + "/conf",
                                           "-L",
                                           dir_ + "/log",
                                           "-P",
                                           dir_ + "/pid"};
    std::vector<std::string> env;
    for (char** e = environ; *e; e++)
      if (std::string(*e).rfind("ALSA_CONFIG_PATH=", 0) != 0) env.push_back(*e);
    env.push_back("ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:" + dir_ + "/alsa.conf");
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = dir_ + "/service.out";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc =
        posix_spawnp(&pid_, "speech-dispatcher", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      return "speech-dispatcher could not be run";
    }
    struct stat st;
    int status = 0;
    bool exited = false;
    const bool up = e2e::wait_until(
        [&] {
          if (waitpid(pid_, &status, WNOHANG) == pid_) exited = true;
          return exited || (stat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode));
        },
        10000);
    if (exited) pid_ = -1;
    if (!up || exited)
      return "speech-dispatcher did not start: " + e2e::read_file(out) +
             e2e::read_file(dir_ + "/log/speech-dispatcher.log");
    return std::string();
  }

  std::string address() const { return "unix_socket:" + socket_; }
  std::vector<std::string> spoken() const { return e2e::read_lines(spoken_); }
  bool wait_spoken(const std::string& line, int timeout_ms = 10000) const {
    return e2e::wait_until(
        [&] {
          for (const auto& l : spoken())
            if (l == line) return true;
          return false;
        },
        timeout_ms);
  }
  // The voice finishes what it says (and says on without waiting), or
  // holds each message until set free again.
  void set_free(bool free) {
    if (free) std::ofstream(free_) << "";
    else unlink(free_.c_str());
  }

 private:
  std::string dir_, socket_, spoken_, free_;
  pid_t pid_ = -1;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(SpeechEndToEnd, SaysServerLinesOnlyStopsAtOnceAndSkipsFloods) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  private_speech_service voice(s.dir() + "/speech");
  const std::string failed = voice.start();
  if (!failed.empty()) GTEST_SKIP() << failed;
  voice.set_free(true);
  s.set_client_environment("SPEECHD_ADDRESS", voice.address());

  std::string script = "timeout 60000\nexpect look\nline The gate creaks open.\nexpect flood\n";
  for (int i = 0; i < 40; ++i) script += "line Flood " + std::to_string(i) + "\n";
  script += "expect more\n";
  for (int i = 0; i < 6; ++i) script += "line Stop " + std::to_string(i) + "\n";
  script += "expect after\nline After stop.\nexpect never\n";
  ASSERT_TRUE(s.start(script)) << s.error();

  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("//speak on"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Speak Incoming Text is on.")) << s.transcript();

  // A server line is said; the typed command (echoed on the scrollback)
  // and the program's own messages are not.
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(voice.wait_spoken("The gate creaks open.")) << joined(voice.spoken());
  ASSERT_TRUE(s.fence());
  EXPECT_EQ(joined(voice.spoken()), "The gate creaks open.\n");

  // A flood while the voice is busy: the first line is being said, the
  // newest sixteen wait, the rest are skipped and counted.
  voice.set_free(false);
  ASSERT_TRUE(s.type("flood"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(voice.wait_spoken("Flood 0")) << joined(voice.spoken());
  ASSERT_TRUE(s.wait_transcript("Flood 39"));
  voice.set_free(true);
  ASSERT_TRUE(voice.wait_spoken("Flood 39")) << joined(voice.spoken());
  std::string expected = "The gate creaks open.\nFlood 0\n... 23 lines skipped\n";
  for (int i = 24; i < 40; ++i) expected += "Flood " + std::to_string(i) + "\n";
  EXPECT_EQ(joined(voice.spoken()), expected);

  // The stop key silences the line being said and drops those waiting.
  voice.set_free(false);
  ASSERT_TRUE(s.type("more"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(voice.wait_spoken("Stop 0")) << joined(voice.spoken());
  ASSERT_TRUE(s.wait_transcript("Stop 5"));
  ASSERT_TRUE(s.key("ctrl+shift+h"));
  ASSERT_TRUE(s.fence());
  voice.set_free(true);
  ASSERT_TRUE(s.type("after"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(voice.wait_spoken("After stop.")) << joined(voice.spoken());
  expected += "Stop 0\nAfter stop.\n";
  EXPECT_EQ(joined(voice.spoken()), expected);

  // Alt+2 says the line before the latest again: one the stop dropped.
  ASSERT_TRUE(s.key("alt+2"));
  ASSERT_TRUE(voice.wait_spoken("Stop 5")) << joined(voice.spoken());
  ASSERT_TRUE(s.fence());
  EXPECT_EQ(joined(voice.spoken()), expected + "Stop 5\n");
  EXPECT_TRUE(s.client_running());
}

TEST(SpeechEndToEnd, WithoutAServiceOneMessageAndTheClientGoesOn) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  // Nothing listens on the socket, and the service may not be started for
  // the client.
  const std::string config = s.dir() + "/xdg";
  mkdir(config.c_str(), 0700);
  mkdir((config + "/speech-dispatcher").c_str(), 0700);
  std::ofstream(config + "/speech-dispatcher/speechd.conf") << "DisableAutoSpawn\n";
  s.set_client_environment("XDG_CONFIG_HOME", config);
  s.set_client_environment("SPEECHD_ADDRESS", "unix_socket:" + s.dir() + "/no-such-socket");
  ASSERT_TRUE(s.start("timeout 60000\nexpect look\nline Still here.\nexpect never\n")) << s.error();

  // Preferences > Speak Incoming Text, with the keyboard: the item above
  // "Enable Sounds", itself above the last.
  ASSERT_TRUE(s.open_menu("p") && s.key("End") && s.key("Up") && s.key("Up") && s.key("Return"));
  const std::string message = "Text-to-speech is not available";
  ASSERT_TRUE(s.wait_transcript(message)) << s.transcript();
  ASSERT_TRUE(s.type("look"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Still here."));
  ASSERT_TRUE(s.key("ctrl+shift+h"));
  ASSERT_TRUE(s.key("alt+1"));
  ASSERT_TRUE(s.fence());
  EXPECT_EQ(e2e::count_of(s.transcript(), message), 1) << s.transcript();
  EXPECT_TRUE(s.client_running());
}

}  // namespace
