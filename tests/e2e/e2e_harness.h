// Drives the real client against the local game server on loopback under
// the X server in $DISPLAY: starts both as processes, types with xdotool,
// reads what the server received (its log) and what the player was shown
// (the client's transcript of the main display), and takes screenshots.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Runs a tool (no shell) and waits for it, at most timeout_ms; returns its
// exit status (-1 when it could not run or timed out). stdout goes to *out.
int run_tool(const std::vector<std::string>& args, std::string* out = nullptr,
             int timeout_ms = 10000);

// Polls condition every 20 ms until it holds or timeout_ms passed.
bool wait_until(const std::function<bool()>& condition, int timeout_ms);

std::string read_file(const std::string& path);
std::vector<std::string> read_lines(const std::string& path);
int count_of(const std::string& haystack, const std::string& needle);

class session {
 public:
  session();
  ~session();
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  // Empty when everything is there; otherwise why the test must skip.
  static std::string missing_prerequisite();

  // Starts the server (script mode when script is not empty) and the
  // client; false (with a message in error()) when either failed.
  bool start(const std::string& script = std::string());
  // Before start: words run in front of the client (for example
  // {"prlimit", "--as=N", "--"}; the program must exec the client), and
  // whether the client writes a transcript (on by default).
  void set_client_prefix(const std::vector<std::string>& words) { client_prefix_ = words; }
  void set_transcript(bool on) { transcript_on_ = on; }
  // Starts the client again once the previous one ended, against the same
  // server and with the same APPDATA (so with what it saved), with a fresh
  // transcript; the previous transcript and output are kept as
  // transcript.<n>.txt and client.<n>.out.
  bool restart_client();
  const std::string& error() const { return error_; }
  // The web server the client's sound-pack updater asks ("host:port");
  // by default a loopback port where nothing listens. Set before start().
  void set_web_server(const std::string& host_port) { web_server_ = host_port; }

  // What the server received, one line each (its log).
  std::vector<std::string> received() const;
  bool wait_received(const std::string& line, int timeout_ms = 10000) const;
  // What reached the main display so far.
  std::string transcript() const;
  bool wait_transcript(const std::string& text, int timeout_ms = 10000) const;
  std::string script_result() const;
  // The client's debug log.
  std::string debug_log() const;

  // Another visible window by its exact title ("" when none shows).
  static std::string find_window(const std::string& title);
  // Mouse: a left click at (x, y) of a window (the client's by default).
  bool click(int x, int y, const std::string& window = std::string());
  // The same with another button (2: middle, 3: right).
  bool click_button(int x, int y, int button, const std::string& window = std::string());
  // A left-button drag from (x0, y0) to (x1, y1) of the client's window.
  bool drag(int x0, int y0, int x1, int y1);
  // Gives a window (a dialog) the keyboard, as focus() does the client's.
  bool focus_window(const std::string& window);
  // The client's visible windows (its main window, dialogs, an open menu's
  // popup), as xdotool prints their ids.
  std::vector<std::string> client_windows();
  // Opens a menu of the menu bar by its mnemonic (Alt+key) and waits until
  // its popup is mapped, so that the next key goes to the menu.
  bool open_menu(const std::string& key, int timeout_ms = 5000);
  // Waits until the client shows no window but those in keep (a popup it
  // opened on its own, such as a completion list, has closed again).
  bool wait_only_windows(const std::vector<std::string>& keep, int timeout_ms = 5000);

  // Keyboard input to the client's window.
  bool focus();
  bool type(const std::string& text);
  bool key(const std::string& keysym);
  bool key_down(const std::string& keysym);
  bool key_up(const std::string& keysym);
  // Makes sure the keypad reports movement keys (NumLock off).
  bool numlock_off();
  // The client window's size; false when it cannot be read.
  bool window_size(int* width, int* height);

  // Logs in to the demo world as name with any password.
  bool login(const std::string& name);

  // Waits for the client process to end; its exit status, or -1 when it
  // is still running after timeout_ms.
  int wait_exit(int timeout_ms);
  bool client_running();
  // A screenshot of the client's window as a PNG file; empty on failure.
  std::string screenshot(const std::string& name);
  // Screenshots until shows(path) holds (what the test looks for has been
  // drawn) or timeout_ms passed; the last one taken, empty on failure.
  std::string screenshot_when(const std::string& name,
                              const std::function<bool(const std::string&)>& shows,
                              int timeout_ms = 10000);
  // Types a local "//echo" command and waits for its line on the display:
  // every key before it has been handled, and the 20 ms ticks that were due
  // while its keys arrived (xdotool types them 15 ms apart; the toolkit runs
  // a due timer between two keys) have run. What none of them showed was
  // not caused by anything done before.
  bool fence(int timeout_ms = 10000);

  const std::string& dir() const { return dir_; }
  // The client's X window id (as xdotool prints it) and process id.
  const std::string& window() const { return window_; }
  pid_t client_pid() const { return client_; }
  // An extra environment variable for the client processes started from
  // now on.
  void set_client_environment(const std::string& name, const std::string& value);
  // Sends a signal to the running client (SIGKILL: it ends without saving).
  bool signal_client(int signal_number);

 private:
  void stop();
  bool start_client();

  std::string dir_;
  std::string error_;
  pid_t server_ = -1;
  pid_t client_ = -1;
  int client_status_ = -1;
  std::string window_;
  std::string port_;
  std::string web_server_ = "127.0.0.1:1";
  int client_starts_ = 0;
  int fences_ = 0;
  std::vector<std::pair<std::string, std::string>> client_environment_;
  std::vector<std::string> client_prefix_;
  bool transcript_on_ = true;
};

// A window manager (openbox) on the display for as long as the object
// lives; running() is false when openbox is not installed or did not start.
class window_manager {
 public:
  window_manager();
  ~window_manager();
  window_manager(const window_manager&) = delete;
  window_manager& operator=(const window_manager&) = delete;
  bool running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace e2e

// In a test body: skips when the machine lacks what the harness needs,
// otherwise starts session s (with script, see session::start) or fails.
#define START_SESSION(s, script)                            \
  do {                                                      \
    std::string why = e2e::session::missing_prerequisite(); \
    if (!why.empty()) GTEST_SKIP() << why;                  \
    ASSERT_TRUE((s).start(script)) << (s).error();          \
  } while (0)
