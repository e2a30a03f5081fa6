// The confirmation dialogs and the web items of the real client, opened
// from the menu bar with the keyboard (xdotool) and answered by mnemonic
// or Escape, against the local game server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

#include "e2e_harness.h"
#include "screen_picture.h"
#include "window_close.h"

namespace {

// Opens a menu of the client's window and picks an item, both by mnemonic.
bool menu(e2e::session& s, const std::string& menu_key, const std::string& item_key) {
  return s.open_menu(menu_key) && s.key(item_key);
}

std::string wait_window(const std::string& title, int timeout_ms = 5000) {
  std::string id;
  e2e::wait_until([&] { return !(id = e2e::session::find_window(title)).empty(); }, timeout_ms);
  return id;
}

bool gone(const std::string& title) {
  return e2e::wait_until([&] { return e2e::session::find_window(title).empty(); }, 5000);
}

int count_line(const std::vector<std::string>& lines, const std::string& line) {
  return (int)std::count(lines.begin(), lines.end(), line);
}

TEST(DialogsEndToEnd, SaveAndQuitAnsweredByEscapeThenBySaveAndQuit) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();

  ASSERT_TRUE(menu(s, "f", "q"));
  std::string dialog = wait_window("Save and Leave Vornhold?");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("Escape"));
  ASSERT_TRUE(gone("Save and Leave Vornhold?"));

  ASSERT_TRUE(menu(s, "f", "q"));
  dialog = wait_window("Save and Leave Vornhold?");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("alt+s"));
  ASSERT_TRUE(s.wait_received("quit -f")) << s.transcript();
  ASSERT_TRUE(gone("Save and Leave Vornhold?"));
  // The empty line and "recall" went first; the game then closed.
  const std::vector<std::string> got = s.received();
  auto quit = std::find(got.begin(), got.end(), "quit -f");
  ASSERT_GE(quit - got.begin(), 2);
  EXPECT_EQ(*(quit - 1), "recall");
  EXPECT_EQ(*(quit - 2), "");
  EXPECT_TRUE(s.wait_transcript("Connection closed by server.")) << s.transcript();
  // The client stays open until the player quits it.
  EXPECT_FALSE(e2e::wait_until([&] { return !s.client_running(); }, 1000));
}

TEST(DialogsEndToEnd, DisconnectWarningLogoffSendsRecallAndQuit) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Bryn")) << s.transcript();
  ASSERT_TRUE(menu(s, "f", "d"));
  const std::string dialog = wait_window("Disconnect Warning");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("alt+l"));
  ASSERT_TRUE(s.wait_received("quit")) << s.transcript();
  EXPECT_EQ(count_line(s.received(), "quit -f"), 0);
  EXPECT_TRUE(s.wait_transcript("Connection closed by server.")) << s.transcript();
  EXPECT_TRUE(s.client_running());
}

TEST(DialogsEndToEnd, LogoffPressedAfterTheConnectionDroppedOnlyHides) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Cedric")) << s.transcript();
  ASSERT_TRUE(menu(s, "f", "q"));
  const std::string dialog = wait_window("Save and Leave Vornhold?");
  ASSERT_FALSE(dialog.empty());

  // The game ends the connection while the dialog waits.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("quit"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Connection closed by server.")) << s.transcript();

  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("alt+s"));
  ASSERT_TRUE(gone("Save and Leave Vornhold?"));
  // Nothing reached the disconnected-mode "quit": the client runs on.
  EXPECT_FALSE(e2e::wait_until([&] { return !s.client_running(); }, 1500));
  EXPECT_EQ(count_line(s.received(), "quit -f"), 0);
}

TEST(DialogsEndToEnd, NewCharacterQuitDialogEndsTheProgram) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.wait_transcript("By what name"));
  ASSERT_TRUE(s.type("new"));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("What name do you choose?")) << s.transcript();
  ASSERT_TRUE(menu(s, "f", "q"));
  const std::string dialog = wait_window("Quit Vornhold?");
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("alt+q"));
  EXPECT_EQ(s.wait_exit(10000), 0);
  EXPECT_EQ(count_line(s.received(), "quit"), 0);
}

TEST(DialogsEndToEnd, ClosingWhileLoggedInAsksTheGameThenExitProgramEndsIt) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Dara")) << s.transcript();
  ASSERT_TRUE(e2e::request_close(s.window()));
  // The game is asked whether leaving is safe, and its answer shows under
  // the warning.
  ASSERT_TRUE(s.wait_received("quit -check")) << s.transcript();
  EXPECT_TRUE(s.wait_transcript("You can quit safely here.")) << s.transcript();
  const std::string dialog = wait_window("Logoff Warning");
  ASSERT_FALSE(dialog.empty());
  EXPECT_TRUE(s.client_running());

  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("alt+e"));
  EXPECT_EQ(s.wait_exit(10000), 0);
  // Nothing followed the question but, perhaps, the status report that
  // login made due (it goes out on a later tick): no logoff, no quit.
  const std::vector<std::string> got = s.received();
  auto check = std::find(got.begin(), got.end(), "quit -check");
  ASSERT_NE(check, got.end());
  for (auto line = check + 1; line != got.end(); ++line)
    EXPECT_EQ(line->rfind("kxlstatus ", 0), 0u) << *line;
}

TEST(WebItemsEndToEnd, MenuItemsHandTheirUrlToTheOpener) {
  e2e::session s;
  const std::string bin = s.dir() + "/bin";
  const std::string opened = s.dir() + "/opened.txt";
  mkdir(bin.c_str(), 0700);
  std::ofstream(bin + "/xdg-open")
      << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + opened + "'\n";
  chmod((bin + "/xdg-open").c_str(), 0700);
  const char* path = getenv("PATH");
  s.set_client_environment("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  // The sound-pack updater talks to the web server too: keep it on loopback.
  s.set_web_server("127.0.0.1:1");
  s.set_client_environment("VORNHOLD_REFERENCE_SERVER", "ref.example.test");
  START_SESSION(s, "");

  const struct {
    const char* item_key;
    const char* line;
  } cases[] = {
      {"w", "1|http://127.0.0.1:1/?kx\n"},
      {"p", "1|http://ref.example.test:8080/spells\n"},
      {"r", "1|http://ref.example.test:8080/rules\n"},
  };
  std::string expected;
  for (const auto& c : cases) {
    ASSERT_TRUE(menu(s, "i", c.item_key));
    expected += c.line;
    EXPECT_TRUE(e2e::wait_until([&] { return e2e::read_file(opened) == expected; }, 5000))
        << e2e::read_file(opened);
  }
  EXPECT_TRUE(s.wait_transcript("Opening the Vornhold Rules in your web browser..."));
}

// The white title text a window manager drew above a window's client area
// (the window activated first, so its title bar has the active colours),
// between the window menu icon on the left and the title buttons on the
// right; -1 when it cannot be read.
int title_text_pixels(const std::string& id, const std::string& shot) {
  if (e2e::run_tool({"xdotool", "windowactivate", "--sync", id}) != 0) return -1;
  std::string out;
  if (e2e::run_tool({"xdotool", "getwindowgeometry", id}, &out) != 0) return -1;
  const std::regex re("Position: (-?[0-9]+),(-?[0-9]+)[^\n]*\n\\s*Geometry: ([0-9]+)x([0-9]+)");
  std::smatch m;
  if (!std::regex_search(out, m, re)) return -1;
  const int x = std::stoi(m[1].str()), y = std::stoi(m[2].str()), w = std::stoi(m[3].str());
  if (e2e::run_tool({"import", "-window", "root", shot}, nullptr, 20000) != 0) return -1;
  e2e::picture p;
  if (!p.load(shot)) return -1;
  // The title bar: the rows near the top of the window that are mostly its
  // blue.
  auto blue = [](e2e::rgb c) { return c.b > c.r + 40; };
  int white = 0;
  for (int row = y - 45; row < y + 10; row++)
    if (p.count(x, row, x + w, row + 1, blue) > w / 2)
      white += p.count(x + 22, row, x + w - 60, row + 1,
                       [](e2e::rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; });
  return white;
}

// Under a window manager a dialog is wide enough for its whole title: its
// title bar shows as much of it as a wide window with the same title.
TEST(DialogsEndToEnd, TitleShownWholeUnderAWindowManager) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  e2e::window_manager wm;
  if (!wm.running()) GTEST_SKIP() << "openbox is not installed";

  const std::string title = "Save and Leave Vornhold?";
  int whole = -1;
  {
    const pid_t pid = fork();
    if (pid == 0) {
      execlp("xmessage", "xmessage", "-title", title.c_str(), "-geometry", "700x60+0+0", "wide",
             (char*)nullptr);
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    const std::string id = wait_window(title);
    if (!id.empty()) whole = title_text_pixels(id, s.dir() + "/wide.png");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(gone(title));
  }
  ASSERT_GT(whole, 20);

  ASSERT_TRUE(menu(s, "f", "q"));
  const std::string dialog = wait_window(title);
  ASSERT_FALSE(dialog.empty());
  const int shown = title_text_pixels(dialog, s.dir() + "/dialog.png");
  EXPECT_GE(shown, whole * 95 / 100) << "of " << whole;
  ASSERT_TRUE(s.key("Escape"));
  EXPECT_TRUE(gone(title));
}

}  // namespace
