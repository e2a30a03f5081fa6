// The real client against a scripted server: a pointer click on a web
// address in the scrollback hands it to the browser opener (a recording
// stand-in first on PATH) and puts it on the X clipboard (read back with
// xclip), and File > Save Logfile through the real save dialog writes the
// page and says where. The server's colour flash at the start runs alongside.
// A web page from the menu tells the player one thing: that it opens, once
// the opener worked, or that it could not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "tests/e2e/e2e_harness.h"

namespace {

TEST(ScrollbackEndToEnd, ClickOnAnAddressOpensItAndCopiesIt) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  std::string unused;
  if (e2e::run_tool({"xclip", "-version"}, &unused) != 0) GTEST_SKIP() << "xclip is not installed";

  // Every word on the screen is the same address, so a click anywhere on
  // the text lands on one (or on the blank between two: then a little to
  // the right).
  std::string words;
  for (int i = 0; i < 12; i++) words += "www.vornhold.test/map ";
  std::string script = "tag event colorflash 000000 800000 8 000000 16\n";
  for (int i = 0; i < 60; i++) script += "line " + words + "\n";
  script += "line Addresses done.\ntimeout 60000\nexpect never\n";

  e2e::session s;
  const std::string bin = s.dir() + "/bin", opened = s.dir() + "/opened.txt";
  mkdir(bin.c_str(), 0700);
  std::ofstream(bin + "/xdg-open")
      << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + opened + "'\n";
  chmod((bin + "/xdg-open").c_str(), 0700);
  const char* path = getenv("PATH");
  s.set_client_environment("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  ASSERT_TRUE(s.start(script)) << s.error();
  ASSERT_TRUE(s.wait_transcript("Addresses done.")) << s.transcript();

  bool clicked = false;
  for (int dx = 0; dx < 40 && !clicked; dx += 5) {
    ASSERT_TRUE(s.click(260 + dx, 200));
    clicked = e2e::wait_until([&] { return !e2e::read_file(opened).empty(); }, 1500);
  }
  ASSERT_TRUE(clicked) << s.debug_log();
  EXPECT_EQ(e2e::read_file(opened), "1|http://www.vornhold.test/map\n");
  std::string clipboard;
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        return e2e::run_tool({"xclip", "-o", "-selection", "clipboard"}, &clipboard) == 0 &&
               clipboard == "www.vornhold.test/map";
      },
      3000))
      << clipboard;
  EXPECT_TRUE(s.client_running());
}

TEST(ScrollbackEndToEnd, SaveLogfileThroughTheRealDialog) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  ASSERT_TRUE(s.start(
      "line \\e[1m\\e[31mThe rat <dies> & drops a coin.\\e[0m\ntimeout 60000\nexpect never\n"))
      << s.error();
  ASSERT_TRUE(s.wait_transcript("drops a coin."));

  // File > Save Logfile; the file name typed into the dialog, whose first
  // filter (HTML) is chosen.
  const std::string path = s.dir() + "/saved log.html";
  ASSERT_TRUE(s.open_menu("f"));
  ASSERT_TRUE(s.key("s"));
  std::string dialog;
  ASSERT_TRUE(e2e::wait_until(
      [&] { return !(dialog = e2e::session::find_window("Save Logfile")).empty(); }, 5000));
  ASSERT_TRUE(s.focus_window(dialog));
  ASSERT_TRUE(s.key("ctrl+a"));
  ASSERT_TRUE(s.type(path));
  // Return saves once the name field's completion list (if it opened) has
  // closed and the dialog has checked the name and made Save sensitive:
  // its label turns from grey to the text colour.
  ASSERT_TRUE(s.wait_only_windows({s.window(), dialog}));
  const std::string png = s.dir() + "/dialog.png";
  auto save_sensitive = [&] {
    std::string darkest;
    return e2e::run_tool({"import", "-window", dialog, png}, nullptr, 20000) == 0 &&
           e2e::run_tool({"convert", png, "-gravity", "SouthEast", "-crop", "90x40+0+0", "+repage",
                          "-format", "%[fx:minima]", "info:"},
                         &darkest, 20000) == 0 &&
           atof(darkest.c_str()) < 0.4;
  };
  ASSERT_TRUE(e2e::wait_until(save_sensitive, 10000));
  ASSERT_TRUE(s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("HTML log saved to file '" + path + "'.")) << s.transcript();
  const std::string page = e2e::read_file(path);
  EXPECT_NE(page.find("<span class=\"bred\">The rat &lt;dies&gt; &amp; drops a coin.</span>"),
            std::string::npos)
      << page;
  EXPECT_TRUE(s.client_running());
}

TEST(ScrollbackEndToEnd, AWebPageSaysItOpensOrSaysSorryNeverBoth) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  // The opener records its argument and exits with the status in a file.
  const std::string bin = s.dir() + "/bin", opened = s.dir() + "/opened.txt";
  const std::string status = s.dir() + "/status.txt";
  mkdir(bin.c_str(), 0700);
  std::ofstream(bin + "/xdg-open")
      << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\nexit $(cat '" + status + "')\n";
  chmod((bin + "/xdg-open").c_str(), 0700);
  const char* path = getenv("PATH");
  s.set_client_environment("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  ASSERT_TRUE(s.start("line Ready.\ntimeout 60000\nexpect never\n")) << s.error();
  ASSERT_TRUE(s.wait_transcript("Ready."));

  const std::string opening = "Opening the Vornhold Rules in your web browser...";
  const std::string sorry = "Sorry, but I can't seem open your browser.";
  struct {
    int exit_status;
    int openings, sorries;  // shown so far
  } rounds[] = {{0, 1, 0}, {1, 1, 1}, {0, 2, 1}};
  int n = 0;
  for (const auto& r : rounds) {
    SCOPED_TRACE(r.exit_status);
    std::ofstream(status) << r.exit_status << "\n";
    ASSERT_TRUE(s.open_menu("i"));
    ASSERT_TRUE(s.key("r"));  // Game Rules
    ++n;
    ASSERT_TRUE(
        e2e::wait_until([&] { return e2e::count_of(e2e::read_file(opened), "\n") == n; }, 5000))
        << e2e::read_file(opened);
    const std::string& shown = r.exit_status == 0 ? opening : sorry;
    const int expected = r.exit_status == 0 ? r.openings : r.sorries;
    ASSERT_TRUE(s.wait_transcript(shown, 5000));
    ASSERT_TRUE(
        e2e::wait_until([&] { return e2e::count_of(s.transcript(), shown) == expected; }, 5000));
    ASSERT_TRUE(s.fence());
    EXPECT_EQ(e2e::count_of(s.transcript(), opening), r.openings) << s.transcript();
    EXPECT_EQ(e2e::count_of(s.transcript(), sorry), r.sorries) << s.transcript();
  }
}

// File > Save Logfile, Return at once: the dialog's own choice.
bool save_with_dialog_choice(e2e::session& s, const std::string& typed = std::string()) {
  if (!s.open_menu("f") || !s.key("s")) return false;
  std::string dialog;
  if (!e2e::wait_until(
          [&] { return !(dialog = e2e::session::find_window("Save Logfile")).empty(); }, 5000) ||
      !s.focus_window(dialog))
    return false;
  if (!typed.empty() && !(s.key("ctrl+a") && s.type(typed))) return false;
  if (!s.wait_only_windows({s.window(), dialog})) return false;
  // Save is sensitive once the dialog has checked the name: its label turns
  // from grey to the text colour.
  const std::string png = s.dir() + "/dialog.png";
  auto save_sensitive = [&] {
    std::string darkest;
    return e2e::run_tool({"import", "-window", dialog, png}, nullptr, 20000) == 0 &&
           e2e::run_tool({"convert", png, "-gravity", "SouthEast", "-crop", "90x40+0+0", "+repage",
                          "-format", "%[fx:minima]", "info:"},
                         &darkest, 20000) == 0 &&
           atof(darkest.c_str()) < 0.4;
  };
  return e2e::wait_until(save_sensitive, 10000) && s.key("Return");
}

std::string today() {
  const time_t now = time(nullptr);
  struct tm day = {};
  localtime_r(&now, &day);
  char text[16];
  strftime(text, sizeof(text), "%Y-%m-%d", &day);
  return text;
}

// The dialog suggests the character's and the day's name in the documents
// folder the first time, and the folder last saved to after that, also
// after a restart.
TEST(ScrollbackEndToEnd, SaveLogfileSuggestsANameAndTheFolderUsedLastTime) {
  const std::string why = e2e::session::missing_prerequisite();
  if (!why.empty()) GTEST_SKIP() << why;
  e2e::session s;
  const std::string home = s.dir() + "/home", xdg = s.dir() + "/xdg";
  const std::string papers = home + "/Papers", elsewhere = s.dir() + "/elsewhere";
  for (const std::string& d : {home, xdg, papers, elsewhere}) mkdir(d.c_str(), 0700);
  std::ofstream(xdg + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  s.set_client_environment("HOME", home);
  s.set_client_environment("XDG_CONFIG_HOME", xdg);
  ASSERT_TRUE(s.start()) << s.error();
  ASSERT_TRUE(s.login("Tester")) << s.transcript();

  auto saved_to = [&](const std::string& folder) {
    const std::string day = today();
    return s.wait_transcript("HTML log saved to file '" + folder + "/vornhold-Tester-" + day +
                             ".html'.") &&
           !e2e::read_file(folder + "/vornhold-Tester-" + day + ".html").empty();
  };
  ASSERT_TRUE(save_with_dialog_choice(s));
  EXPECT_TRUE(saved_to(papers)) << s.transcript();

  ASSERT_TRUE(save_with_dialog_choice(s, elsewhere + "/mine.html"));
  ASSERT_TRUE(s.wait_transcript("HTML log saved to file '" + elsewhere + "/mine.html'."))
      << s.transcript();
  ASSERT_TRUE(s.fence());
  ASSERT_TRUE(s.type("//quit") && s.key("Return"));
  ASSERT_EQ(s.wait_exit(15000), 0);

  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(save_with_dialog_choice(s));
  EXPECT_TRUE(saved_to(elsewhere)) << s.transcript();
}

}  // namespace
