/*
 * Runs a game server and a real client as child processes in a private temporary directory, then
 * drives the client through xdotool as a player would. start() brings up the server, learns its
 * port from a file and passes it to start_client(), which fills in the client's environment and
 * finds its window. Input goes in as key presses and pointer moves; results come back from files
 * that the two processes write, reread by wait_until() until they show what is expected.
 * client_status_ stays negative until the client's exit has been collected, and stop(),
 * signal_client() and client_running() depend on that.
 */
#include "e2e_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// Deadlines use the steady clock, so a change of the system time neither shortens nor lengthens a
// wait.
int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The pointers lead into the strings of args, so args must outlive the returned vector. The
// closing null is the end mark that exec expects.
std::vector<char*> as_argv(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The environment with some variables replaced or added.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    bool replaced = false;
    // The "=" is part of the comparison, so setting PATH leaves a variable such as PATH_EXTRA
    // alone.
    for (const auto& kv : set)
      if (entry.compare(0, kv.first.size() + 1, kv.first + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  // A later setting of a name wins (a test's own over the harness's).
  const size_t first = env.size();
  // Only entries from index first on are searched here, since inherited ones of the same name were
  // dropped above. With A=1 and then A=2 in set, the second overwrites the first in place and one
  // A=2 remains.
  for (const auto& kv : set) {
    const std::string entry = kv.first + "=" + kv.second;
    bool replaced = false;
    for (size_t i = first; i < env.size() && !replaced; i++)
      if (env[i].compare(0, kv.first.size() + 1, kv.first + "=") == 0) {
        env[i] = entry;
        replaced = true;
      }
    if (!replaced) env.push_back(entry);
  }
  return env;
}

// Starts a child without waiting for it and returns its process id, or -1 when it could not be
// started. A null env hands down the test's own environment, and an empty output_file leaves
// stdout and stderr as inherited.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>* env,
            const std::string& output_file, bool path_search) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With stdin at /dev/null a child that reads input gets end of file instead of waiting on the
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!output_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // This must follow the opening of descriptor 1: stderr then shares the file and its write
    // position, and the two streams do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  std::vector<char*> argv = as_argv(args);
  std::vector<char*> envp;
  if (env) {
    for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = -1;
  int rc =
      path_search
          ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ)
          : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Waits for pid at most timeout_ms; the exit status, or -1 (still running).
int wait_pid(pid_t pid, int timeout_ms, int* raw_status = nullptr) {
  const int64_t end = now_ms() + timeout_ms;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (raw_status) *raw_status = status;
      // A child ended by a signal gives 128 plus the signal number, as in a shell: SIGKILL (9)
      // becomes 137.
      return WIFEXITED(status) ? WEXITSTATUS(status)
                               : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    // -2 keeps a failed waitpid, for instance on a child already collected, apart from the -1 of a
    // timeout.
    if (r < 0) return -2;
    if (now_ms() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void end_process(pid_t pid) {
  // kill() takes 0 and negative ids as process groups or as all processes, so an unset id must not
  // get that far.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // The child has two seconds to end by itself before SIGKILL. Both waits also collect it, so no
  // zombie is left.
  if (wait_pid(pid, 2000) == -1) {
    kill(pid, SIGKILL);
    wait_pid(pid, 2000);
  }
}

// A non-empty VH_SOURCE_DIR takes precedence over the directory compiled in.
std::string source_dir() {
  const char* d = getenv("VH_SOURCE_DIR");
  return d && *d ? d : VH_E2E_SOURCE_DIR;
}

}  // namespace

// Runs a command found through PATH and returns its exit status, or -1 if it could not be started
// or ran out of time. The output, stdout and stderr together, goes through a temporary file, so a
// tool that prints a lot never blocks on a full pipe.
int run_tool(const std::vector<std::string>& args, std::string* out, int timeout_ms) {
  char path[] = "/tmp/vh-e2e-tool-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return -1;
  // Only the name is needed: the child opens the file again by path.
  close(fd);
  pid_t pid = spawn(args, nullptr, path, true);
  int status = pid > 0 ? wait_pid(pid, timeout_ms) : -1;
  // A tool that overran is ended before its file is read, so out holds what it had written until
  // then.
  if (status == -1 && pid > 0) end_process(pid);
  if (out) *out = read_file(path);
  unlink(path);
  return status;
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
  const int64_t end = now_ms() + timeout_ms;
  for (;;) {
    // The condition comes before the deadline, so it is tested at least once even with a timeout
    // of 0. A slow condition is not interrupted and can make the wait longer than timeout_ms.
    if (condition()) return true;
    if (now_ms() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A file that does not exist reads as an empty string, which lets callers poll for files that a
// process has yet to write.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(path));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

int count_of(const std::string& haystack, const std::string& needle) {
  // An empty needle would be found at the same place again and again, and the loop would not end.
  if (needle.empty()) return 0;
  int n = 0;
  for (size_t p = haystack.find(needle); p != std::string::npos;
       p = haystack.find(needle, p + needle.size()))
    n++;
  return n;
}

session::session() {
  char path[] = "/tmp/vh-e2e-XXXXXX";
  // If this fails dir_ stays empty, which start() reports and the destructor takes as nothing to
  // delete.
  if (mkdtemp(path)) dir_ = path;
}

session::~session() {
  // Both processes must be gone before the directory is removed, since they write into it. Setting
  // VH_E2E_KEEP, to whatever value, keeps the files for inspection.
  stop();
  if (!dir_.empty() && !getenv("VH_E2E_KEEP")) run_tool({"rm", "-rf", dir_});
}

// Returns the first reason why the tests cannot run here, or an empty string when they can.
std::string session::missing_prerequisite() {
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return "no DISPLAY (run under the test command's Xvfb)";
  if (access(VH_E2E_CLIENT, X_OK) != 0) return "client binary missing";
  if (access((source_dir() + "/tools/gameserver/vornhold_server.py").c_str(), R_OK) != 0)
    return "local game server missing";
  if (run_tool({"xdotool", "version"}) != 0) return "xdotool missing";
  return "";
}

bool session::start(const std::string& script) {
  if (dir_.empty()) {
    error_ = "no temporary directory";
    return false;
  }
  const std::string state = dir_ + "/state";
  std::vector<std::string> server_args = {
      "python3",     source_dir() + "/tools/gameserver/vornhold_server.py",
      "--port",      "0",
      "--state-dir", state};
  if (!script.empty()) {
    std::ofstream(dir_ + "/scenario.txt") << script;
    server_args.push_back("--script");
    server_args.push_back(dir_ + "/scenario.txt");
  }
  server_ = spawn(server_args, nullptr, dir_ + "/server.out", true);
  // The server listens on a port of its own choice (0 was asked for), and a non-empty port file is
  // the sign that it is known.
  if (server_ <= 0 || !wait_until([&] { return !read_file(state + "/port").empty(); }, 20000)) {
    error_ = "game server did not start: " + read_file(dir_ + "/server.out");
    return false;
  }
  port_ = read_file(state + "/port");
  while (!port_.empty() && (port_.back() == '\n' || port_.back() == '\r')) port_.pop_back();

  mkdir((dir_ + "/appdata").c_str(), 0700);
  mkdir((dir_ + "/tmp").c_str(), 0700);
  return start_client();
}

// Starts a new client against the same server, with the same appdata directory. client_running()
// also collects the old client's exit, so its process id is finished with before it is replaced.
bool session::restart_client() {
  if (server_ <= 0 || client_ <= 0 || client_running()) {
    error_ = "restart needs a running server and an ended client";
    return false;
  }
  // The old transcript is renamed because wait_transcript() searches the whole file and would
  // otherwise match text from the previous run. A file that was never written (ENOENT) is no
  // error.
  const std::string old = dir_ + "/transcript.txt";
  const std::string kept = dir_ + "/transcript." + std::to_string(client_starts_) + ".txt";
  if (rename(old.c_str(), kept.c_str()) != 0 && errno != ENOENT) {
    error_ = "could not set the old transcript aside";
    return false;
  }
  // spawn() truncates client.out, so the earlier output is kept under the number of its run.
  const std::string out_kept = dir_ + "/client." + std::to_string(client_starts_) + ".out";
  if (rename((dir_ + "/client.out").c_str(), out_kept.c_str()) != 0 && errno != ENOENT) {
    error_ = "could not set the old client output aside";
    return false;
  }
  client_ = -1;
  client_status_ = -1;
  window_.clear();
  return start_client();
}

bool session::start_client() {
  const std::string state = dir_ + "/state";
  std::vector<std::pair<std::string, std::string>> settings = {
      {"APPDATA", dir_ + "/appdata"},
      {"TMPDIR", dir_ + "/tmp"},
      {"VORNHOLD_GAME_SERVER", "127.0.0.1:" + port_},
      {"VORNHOLD_CA_FILE", state + "/cert.pem"},
      {"VORNHOLD_TRANSCRIPT", transcript_on_ ? dir_ + "/transcript.txt" : std::string()},
      {"VORNHOLD_WEB_SERVER", web_server_},
  };
  // The test's own settings go last, because environment_with() lets the later of two equal names
  // win.
  settings.insert(settings.end(), client_environment_.begin(), client_environment_.end());
  std::vector<std::string> env = environment_with(settings);
  client_starts_++;
  std::vector<std::string> command = client_prefix_;
  command.push_back(VH_E2E_CLIENT);
  // PATH is searched only when a prefix command comes first; the client itself is started by its
  // path. The window search below goes by this process id, so a prefix command has to turn into
  // the client by exec.
  client_ = spawn(command, &env, dir_ + "/client.out", !client_prefix_.empty());
  if (client_ <= 0) {
    error_ = "client did not start";
    return false;
  }
  // The window, found by the client's process id; the automap's own window
  // ("Vornhold Map") may be up first.
  bool found = wait_until(
      [&] {
        std::string out;
        run_tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(client_), "--name",
                  "Vornhold"},
                 &out, 3000);
        for (size_t at = 0; at < out.size();) {
          size_t end = out.find('\n', at);
          if (end == std::string::npos) end = out.size();
          const std::string id = out.substr(at, end - at);
          std::string name;
          // xdotool ends the name with a line feed, hence the one in the comparison. A window that
          // closed since the search makes getwindowname fail and is passed over.
          if (!id.empty() && run_tool({"xdotool", "getwindowname", id}, &name) == 0 &&
              name != "Vornhold Map\n") {
            window_ = id;
            return true;
          }
          at = end + 1;
        }
        return false;
      },
      20000);
  if (!found) {
    error_ = "client window not found: " + read_file(dir_ + "/client.out");
    return false;
  }
  return focus();
}

void session::stop() {
  // Once the exit has been collected the system may give the process id to another process, so it
  // must not be signalled any more.
  if (client_ > 0 && client_status_ < 0) end_process(client_);
  client_ = -1;
  end_process(server_);
  server_ = -1;
}

std::vector<std::string> session::received() const {
  return read_lines(dir_ + "/state/received.log");
}

// Compares whole lines and rereads the full log on each try, so a line that arrived before the
// call counts too.
bool session::wait_received(const std::string& line, int timeout_ms) const {
  return wait_until(
      [&] {
        for (const auto& l : received())
          if (l == line) return true;
        return false;
      },
      timeout_ms);
}

std::string session::transcript() const { return read_file(dir_ + "/transcript.txt"); }

// Finds text anywhere in the transcript, old output included: waiting for something already shown
// once returns at once.
bool session::wait_transcript(const std::string& text, int timeout_ms) const {
  return wait_until([&] { return transcript().find(text) != std::string::npos; }, timeout_ms);
}

std::string session::script_result() const { return read_file(dir_ + "/state/script-result.txt"); }

std::string session::debug_log() const { return read_file(dir_ + "/tmp/vornhold_tarnlink.txt"); }

// Only the focus step decides the result; a failed pointer move is ignored.
bool session::focus() {
  // No window manager: keyboard focus follows the pointer, so the pointer
  // goes into the window before the focus is set.
  run_tool({"xdotool", "mousemove", "--window", window_, "300", "200"});
  return run_tool({"xdotool", "windowfocus", "--sync", window_}) == 0;
}

// Searches the visible windows of the whole display, not just the client's, and returns the first
// id or an empty string. "Quit Vornhold?" becomes the pattern "^Quit Vornhold\?$", so longer
// titles do not match.
std::string session::find_window(const std::string& title) {
  // xdotool matches a regular expression: the title is taken literally.
  std::string pattern = "^";
  for (char c : title) {
    if (strchr("\\^$.|?*+()[]{}", c)) pattern += '\\';
    pattern += c;
  }
  pattern += "$";
  std::string out;
  run_tool({"xdotool", "search", "--onlyvisible", "--name", pattern}, &out, 3000);
  return out.substr(0, out.find('\n'));
}

// Coordinates count from the window's top left corner, and an empty window means the client's main
// one. If the pointer cannot be moved, nothing is clicked.
bool session::click(int x, int y, const std::string& window) {
  const std::string& w = window.empty() ? window_ : window;
  return run_tool({"xdotool", "mousemove", "--sync", "--window", w, std::to_string(x),
                   std::to_string(y)}) == 0 &&
         run_tool({"xdotool", "click", "1"}) == 0;
}

bool session::click_button(int x, int y, int button, const std::string& window) {
  const std::string& w = window.empty() ? window_ : window;
  return run_tool({"xdotool", "mousemove", "--sync", "--window", w, std::to_string(x),
                   std::to_string(y)}) == 0 &&
         run_tool({"xdotool", "click", std::to_string(button)}) == 0;
}

bool session::drag(int x0, int y0, int x1, int y1) {
  auto move = [&](int x, int y) {
    return run_tool({"xdotool", "mousemove", "--sync", "--window", window_, std::to_string(x),
                     std::to_string(y)}) == 0;
  };
  // Through the middle too, so that the toolkit sees a motion while the
  // button is held.
  return move(x0, y0) && run_tool({"xdotool", "mousedown", "1"}) == 0 &&
         move((x0 + x1) / 2, (y0 + y1) / 2) && move(x1, y1) &&
         run_tool({"xdotool", "mouseup", "1"}) == 0;
}

bool session::focus_window(const std::string& window) {
  // A point near the corner lies inside small dialogs too, where the 300,200 of focus() could
  // miss.
  run_tool({"xdotool", "mousemove", "--window", window, "20", "20"});
  return run_tool({"xdotool", "windowfocus", "--sync", window}) == 0;
}

std::vector<std::string> session::client_windows() {
  std::string out;
  run_tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(client_)}, &out, 3000);
  std::vector<std::string> ids;
  std::istringstream in(out);
  for (std::string id; std::getline(in, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

bool session::open_menu(const std::string& key, int timeout_ms) {
  // The list has to be taken before the key press, as the popup is recognised by an id that is not
  // in it.
  const std::vector<std::string> before = client_windows();
  if (!focus() || !this->key("alt+" + key)) return false;
  // The menu's popup is a window of its own (with the client's process id).
  return wait_until(
      [&] {
        for (const auto& id : client_windows())
          if (std::find(before.begin(), before.end(), id) == before.end()) return true;
        return false;
      },
      timeout_ms);
}

// Succeeds once no visible client window is outside keep; the windows in keep need not be open
// themselves.
bool session::wait_only_windows(const std::vector<std::string>& keep, int timeout_ms) {
  return wait_until(
      [&] {
        for (const auto& id : client_windows())
          if (std::find(keep.begin(), keep.end(), id) == keep.end()) return false;
        return true;
      },
      timeout_ms);
}

bool session::type(const std::string& text) {
  return run_tool({"xdotool", "type", "--delay", "15", text}) == 0;
}

bool session::key(const std::string& keysym) { return run_tool({"xdotool", "key", keysym}) == 0; }
bool session::key_down(const std::string& keysym) {
  return run_tool({"xdotool", "keydown", keysym}) == 0;
}
bool session::key_up(const std::string& keysym) {
  return run_tool({"xdotool", "keyup", keysym}) == 0;
}

bool session::window_size(int* width, int* height) {
  std::string out;
  // The --shell form prints lines such as WIDTH=800; the offsets 6 and 7 below skip the labels
  // "WIDTH=" and "HEIGHT=".
  if (run_tool({"xdotool", "getwindowgeometry", "--shell", window_}, &out) != 0) return false;
  const size_t w = out.find("WIDTH="), h = out.find("HEIGHT=");
  if (w == std::string::npos || h == std::string::npos) return false;
  *width = atoi(out.c_str() + w + 6);
  *height = atoi(out.c_str() + h + 7);
  return *width > 0 && *height > 0;
}

bool session::numlock_off() {
  std::string out;
  if (run_tool({"xset", "q"}, &out) != 0) return false;
  size_t p = out.find("Num Lock:");
  if (p == std::string::npos) return false;
  // The state follows the 9 characters of "Num Lock:" and some blanks. The key toggles, so it is
  // pressed only when the state reads "on".
  if (out.compare(out.find_first_not_of(' ', p + 9), 2, "on") == 0) return key("Num_Lock");
  return true;
}

// Waits for each prompt before typing the answer, so no input arrives early. The prompts are
// looked up in the whole transcript, so this fits one login per client run.
bool session::login(const std::string& name) {
  if (!wait_transcript("By what name")) return false;
  if (!type(name) || !key("Return")) return false;
  if (!wait_transcript("Password:")) return false;
  if (!type("opensesame") || !key("Return")) return false;
  return wait_transcript("Welcome to Vornhold, " + name);
}

int session::wait_exit(int timeout_ms) {
  // An exit can be collected only once, so the status is remembered and later calls return it.
  // Timeouts and errors are negative and are not stored, which allows another try.
  if (client_status_ >= 0) return client_status_;
  int status = wait_pid(client_, timeout_ms);
  if (status >= 0) client_status_ = status;
  return status;
}

void session::set_client_environment(const std::string& name, const std::string& value) {
  // Takes effect at the next client start and stays in force for later restarts.
  client_environment_.emplace_back(name, value);
}

bool session::signal_client(int signal_number) {
  // True means the signal was delivered, not that the client still runs: a child that ended but
  // was not yet collected accepts signals as well.
  return client_ > 0 && client_status_ < 0 && kill(client_, signal_number) == 0;
}

// A wait of 0 ms probes once; if the client has ended, this also stores its status for
// wait_exit().
bool session::client_running() { return client_status_ < 0 && wait_exit(0) == -1; }

std::string session::screenshot(const std::string& name) {
  const std::string path = dir_ + "/" + name + ".png";
  if (run_tool({"import", "-window", window_, path}, nullptr, 20000) != 0) return "";
  return path;
}

std::string session::screenshot_when(const std::string& name,
                                     const std::function<bool(const std::string&)>& shows,
                                     int timeout_ms) {
  std::string path;
  // Each try overwrites the same file. After a timeout the last picture's path is still returned,
  // so the caller must check the content itself.
  wait_until([&] { return !(path = screenshot(name)).empty() && shows(path); }, timeout_ms);
  return path;
}

bool session::fence(int timeout_ms) {
  // The counter gives every call a new marker, because wait_transcript() would find a repeated one
  // at once. vh-fence-1 is also contained in vh-fence-10, but that one comes later and does no
  // harm.
  const std::string marker = "vh-fence-" + std::to_string(++fences_);
  return focus() && type("//echo " + marker) && key("Return") &&
         wait_transcript(marker, timeout_ms);
}

namespace {
// Whether the root window names a window manager that checks it.
bool manager_named() {
  std::string out;
  // The text is checked as well, since xprop also exits with 0 when the property is not set.
  return run_tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out) == 0 &&
         out.find("window id") != std::string::npos;
}
}  // namespace

window_manager::window_manager() {
  // "command" is built into the shell, so it has to be run through sh.
  if (run_tool({"sh", "-c", "command -v openbox"}) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    execlp("openbox", "openbox", "--sm-disable", (char*)nullptr);
    // Reached only if exec fails; _exit keeps the child from running the test program's own exit
    // handlers.
    _exit(127);
  }
  // The process being up is not enough: windows are managed only once openbox has announced itself
  // on the root window.
  running_ = pid_ > 0 && wait_until(manager_named, 10000);
}

window_manager::~window_manager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // Waits for the announcement to go, so that a following test does not take the ended manager for
  // a running one.
  wait_until([] { return !manager_named(); }, 5000);
}

}  // namespace e2e
