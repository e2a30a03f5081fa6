// A private speech-dispatcher for tests: its own socket, configuration,
// logs and pid file in a test folder, ALSA's null device for sound, and
// for voice the service's generic output module running a command that
// appends each text it is given to a file, one line per message, then
// holds it until the test sets the voice free. So a test reads exactly
// what was said and decides when saying ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace speech_test {

// Polls condition every 10 ms until it holds or timeout_ms passed.
inline bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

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
    if (!wait_for([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 5000)) {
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
    const bool up = wait_for(
        [&] {
          if (waitpid(pid_, &status, WNOHANG) == pid_) exited = true;
          return exited || (stat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode));
        },
        10000);
    if (exited) pid_ = -1;
    if (!up || exited)
      return "speech-dispatcher did not start: " + read_text(out) +
             read_text(dir_ + "/log/speech-dispatcher.log");
    return std::string();
  }

  std::string address() const { return "unix_socket:" + socket_; }
  std::vector<std::string> spoken() const { return read_lines(spoken_); }
  bool wait_spoken(const std::string& line, int timeout_ms = 10000) const {
    return wait_for(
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

}  // namespace speech_test
