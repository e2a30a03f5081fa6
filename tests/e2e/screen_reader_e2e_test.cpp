// Screen reader mode as a screen reader meets it: the real client on a
// private session bus with the accessibility bus, read back over AT-SPI by
// tests/e2e/atspi_dump.py (pyatspi): the game text object holds the lines
// the server just sent, the vitals panel's description says the last "hp"
// record, and Ctrl+Shift+T gives the game text the keyboard.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_harness.h"

extern char** environ;

namespace {

const char* const bus_launcher = "/usr/libexec/at-spi-bus-launcher";
const char* const python = "/usr/bin/python3";

std::string dump_script() {
  const char* dir = getenv("VH_SOURCE_DIR");
  return std::string(dir ? dir : VH_E2E_SOURCE_DIR) + "/tests/e2e/atspi_dump.py";
}

// Why the accessibility bus cannot be had here, or "".
std::string missing_bus() {
  if (access(bus_launcher, X_OK) != 0) return "at-spi2-core missing (no at-spi-bus-launcher)";
  if (e2e::run_tool({"dbus-daemon", "--version"}) != 0) return "dbus-daemon missing";
  if (e2e::run_tool({python, "-c", "import pyatspi"}) != 0) return "python3-pyatspi missing";
  return "";
}

class ScreenReaderBus : public testing::Test {
 protected:
  void SetUp() override {
    skip_ = e2e::session::missing_prerequisite();
    if (skip_.empty()) skip_ = missing_bus();
    if (!skip_.empty()) return;
    // A session bus of this test's own, which the client, the launcher
    // and the reading script find through the environment.
    std::string out;
    ASSERT_EQ(e2e::run_tool({"dbus-daemon", "--session", "--fork", "--nopidfile",
                             "--print-address=1", "--print-pid=1"},
                            &out),
              0);
    const size_t newline = out.find('\n');
    ASSERT_NE(newline, std::string::npos) << out;
    bus_pid_ = atoi(out.c_str() + newline + 1);
    ASSERT_GT(bus_pid_, 0) << out;
    setenv("DBUS_SESSION_BUS_ADDRESS", out.substr(0, newline).c_str(), 1);
    unsetenv("NO_AT_BRIDGE");
    char* const argv[] = {const_cast<char*>(bus_launcher),
                          const_cast<char*>("--launch-immediately"), nullptr};
    ASSERT_EQ(posix_spawn(&launcher_pid_, bus_launcher, nullptr, nullptr, argv, environ), 0);
  }
  void TearDown() override {
    if (launcher_pid_ > 0) {
      kill(launcher_pid_, SIGTERM);
      waitpid(launcher_pid_, nullptr, 0);
    }
    // The daemon forked away from us: not our child, so only signalled.
    if (bus_pid_ > 0) kill(bus_pid_, SIGTERM);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  // What the bus shows of the client now ("" while it is not on it).
  static std::string dump() {
    std::string out;
    if (e2e::run_tool({python, dump_script()}, &out, 20000) != 0) return "";
    return out;
  }
  static bool wait_dump(const std::vector<std::string>& wanted, std::string* last) {
    return e2e::wait_until(
        [&] {
          *last = dump();
          for (const std::string& w : wanted)
            if (last->find(w) == std::string::npos) return false;
          return true;
        },
        30000);
  }

  std::string skip_;
  pid_t launcher_pid_ = -1;
  pid_t bus_pid_ = -1;
};

TEST_F(ScreenReaderBus, TheBusReadsTheGameTextAndTheVitalsInWords) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  e2e::session s;
  s.set_client_environment("GTK_MODULES", "gail:atk-bridge");
  s.set_client_environment("NO_AT_BRIDGE", "0");
  ASSERT_TRUE(
      s.start("expect~ ^_Tarnlink\n"
              "expect ready\n"
              "line The reader hears this first line.\n"
              "line And this second one.\n"
              "tag hp 80 120 40 100 90 110\n"
              "line Vitals sent.\n"))
      << s.error();
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("//screenreader on") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Screen reader mode is on"));
  ASSERT_TRUE(s.type("ready") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Vitals sent."));

  std::string seen;
  EXPECT_TRUE(
      wait_dump({"The reader hears this first line.\\nAnd this second one.\\n",
                 "description Vitals: Health 80 of 120, mana 40 of 100, movement 90 of 110"},
                &seen))
      << seen;
  // The game text is a text object of its own, named for the player.
  EXPECT_NE(seen.find("text Game text: "), std::string::npos) << seen;

  // The keyboard reaches it and comes back.
  ASSERT_TRUE(s.key("ctrl+shift+t"));
  EXPECT_TRUE(wait_dump({"focused Game text"}, &seen)) << seen;
  ASSERT_TRUE(s.key("Escape"));
  EXPECT_TRUE(e2e::wait_until(
      [&] {
        seen = dump();
        return !seen.empty() && seen.find("focused Game text") == std::string::npos;
      },
      30000))
      << seen;
}

// The desktop's screen reader setting at start: a schema of the test's own
// that says it is on, and a desktop that has no such schema at all (the
// client must neither abort nor switch on).
TEST_F(ScreenReaderBus, TheDesktopsSettingSwitchesItOnAtStartAndItsAbsenceIsHarmless) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  if (e2e::run_tool({"glib-compile-schemas", "--help"}) != 0)
    GTEST_SKIP() << "glib-compile-schemas missing";
  struct desktop_case {
    bool schema;
    bool on;
  };
  for (const desktop_case c : {desktop_case{true, true}, desktop_case{false, false}}) {
    SCOPED_TRACE(c.schema ? "schema says on" : "no schema");
    e2e::session s;
    const std::string schemas = s.dir() + "/schemas";
    ASSERT_EQ(e2e::run_tool({"mkdir", "-p", schemas}), 0);
    if (c.schema) {
      FILE* f = fopen((schemas + "/org.gnome.desktop.a11y.applications.gschema.xml").c_str(), "w");
      ASSERT_NE(f, nullptr);
      fputs(
          "<schemalist><schema id=\"org.gnome.desktop.a11y.applications\" "
          "path=\"/org/gnome/desktop/a11y/applications/\"><key name=\"screen-reader-enabled\" "
          "type=\"b\"><default>true</default></key></schema></schemalist>\n",
          f);
      fclose(f);
      ASSERT_EQ(e2e::run_tool({"glib-compile-schemas", schemas}), 0);
    }
    // Only the folder of this test: the machine's own schemas are not seen.
    s.set_client_environment("GSETTINGS_SCHEMA_DIR", schemas);
    s.set_client_environment("XDG_DATA_DIRS", s.dir() + "/no-data");
    s.set_client_environment("GSETTINGS_BACKEND", "memory");
    s.set_client_environment("GTK_MODULES", "gail:atk-bridge");
    s.set_client_environment("NO_AT_BRIDGE", "0");
    ASSERT_TRUE(s.start("expect~ ^_Tarnlink\nline Hello there.\n")) << s.error();
    ASSERT_TRUE(s.wait_transcript("Hello there."));
    std::string seen;
    if (c.on) {
      EXPECT_TRUE(wait_dump({"text Game text: ", "Hello there."}, &seen)) << seen;
    } else {
      // On the bus with its input line (a text object without a name),
      // and no text box.
      ASSERT_TRUE(wait_dump({"text : "}, &seen)) << seen;
      EXPECT_EQ(seen.find("Game text"), std::string::npos) << seen;
      EXPECT_TRUE(s.client_running());
    }
  }
}

}  // namespace
