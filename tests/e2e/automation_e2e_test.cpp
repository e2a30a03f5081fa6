// Aliases, command stacking and triggers on the real client, typed with
// xdotool, against the local game server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_harness.h"
#include "probes.h"

namespace {

// True only means the keystrokes were sent, not that the client acted on them, so callers wait for
// the transcript, the received text or the file before relying on a line's effect. Return is not
// pressed when typing fails.
bool enter(e2e::session& s, const std::string& line) { return s.type(line) && s.key("Return"); }

// Has to match the folder the damaged-file test creates by hand before the client starts; name is
// the character's login name.
std::string file_path(const e2e::session& s, const std::string& name) {
  return s.dir() + "/appdata/Vornhold/char_configs/" + name + ".auto.xml";
}

TEST(AutomationEndToEnd, AliasesAndTheSeparatorShapeWhatIsSentAndStay) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(enter(s, "//alias gg get $1 from corpse"));
  ASSERT_TRUE(s.wait_transcript("Alias \"gg\" set.")) << s.transcript();
  ASSERT_TRUE(enter(s, "gg gold"));
  ASSERT_TRUE(s.wait_received("get gold from corpse")) << s.transcript();
  ASSERT_TRUE(enter(s, "//separator ;;"));
  ASSERT_TRUE(s.wait_transcript("Command separator: ;;"));
  // With ";;" as separator, a doubled one stands for itself, so this line is two commands, not
  // four: "say one;;two", and "gg sword", which the alias turns into "get sword from corpse".
  ASSERT_TRUE(enter(s, "say one;;;;two;;gg sword"));
  ASSERT_TRUE(s.wait_received("get sword from corpse")) << s.transcript();
  EXPECT_TRUE(s.wait_received("say one;;two"));
  // The file beside the character's holds both, and the next start has them.
  EXPECT_NE(e2e::read_file(file_path(s, "Aldric")).find("get $1 from corpse"), std::string::npos);
  ASSERT_TRUE(enter(s, "//quit"));
  // Any exit status will do here; only a negative result fails. The client has to be gone before
  // the restart, so that the second start reads its settings from disk.
  ASSERT_GE(s.wait_exit(20000), 0);
  ASSERT_TRUE(s.restart_client()) << s.error();
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  // This checks both stored settings at once: had the separator been lost, the line would be a
  // single alias call and "get bread from corpse" would not be sent on its own.
  ASSERT_TRUE(enter(s, "gg bread;;look"));
  EXPECT_TRUE(s.wait_received("get bread from corpse")) << s.transcript();
}

TEST(AutomationEndToEnd, ADamagedFileIsRefusedAndKeptAside) {
  e2e::session s;
  const std::string folder = s.dir() + "/appdata/Vornhold/char_configs";
  ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  // The XML is well formed; only the pattern "(x", with its unclosed group, is invalid. The
  // refusal therefore comes from checking the trigger, not from parsing the file.
  const std::string damaged =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<automation>\n<trigger><pattern>(x"
      "</pattern><action>quit</action></trigger>\n</automation>\n";
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the session starts.
  std::ofstream(file_path(s, "Aldric"), std::ios::binary) << damaged;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(
      s.wait_transcript("Aliases and triggers not loaded: Aldric.auto.xml: Trigger 1: "
                        "Invalid pattern"))
      << s.transcript();
  EXPECT_TRUE(s.wait_transcript("The file is kept as Aldric.auto.xml.bad."));
  EXPECT_EQ(e2e::read_file(file_path(s, "Aldric") + ".bad"), damaged);
  // The character goes on without it, and a new alias makes a new file.
  ASSERT_TRUE(enter(s, "//alias gg get $1"));
  ASSERT_TRUE(s.wait_transcript("Alias \"gg\" set."));
  EXPECT_NE(e2e::read_file(file_path(s, "Aldric")).find("get $1"), std::string::npos);
}

// Bright magenta (ff40ff) text, anti-aliased on black: red equal to blue,
// about four times green.
int bright_magenta_pixels(const std::string& shot) {
  std::string histogram;
  // A failed conversion counts as no pixels, so a caller waiting for the colour sees "not there
  // yet".
  if (e2e::run_tool({"convert", shot, "-format", "%c", "histogram:info:-"}, &histogram, 20000) != 0)
    return 0;
  int found = 0;
  std::istringstream colours(histogram);
  for (std::string line; std::getline(colours, line);) {
    int count = 0, r = 0, g = 0, b = 0;
    // Lines without a count and three whole numbers are skipped. The closing bracket does not
    // affect sscanf's result, so a fourth, alpha value after blue does no harm.
    if (sscanf(line.c_str(), " %d: (%d,%d,%d)", &count, &r, &g, &b) != 4) continue;
    // Blending with black scales all channels alike, so the ratio survives: full colour is 255 to
    // 64, about 3.98, and half strength 128 to 32, exactly 4. The margins absorb rounding, and the
    // floor of 100 drops the darkest edge pixels, where rounding distorts the ratio most.
    if (r >= 100 && g > 0 && std::abs(r - b) <= 2 && r >= 3.4 * g && r <= 4.6 * g) found += count;
  }
  return found;
}

TEST(AutomationEndToEnd, TriggersAnswerColourAndGagServerLines) {
  e2e::session s;
  // The script stops at each "expect", which keeps the order fixed: the game lines wait until the
  // triggers exist, and "All shown." waits for both the trigger's own answer and the typed "done".
  START_SESSION(s,
                "expect~ ^_Tarnlink\n"
                "tag login Tester\n"
                "expect ready\n"
                "line You are very hungry.\n"
                "line The secret plans are here.\n"
                "line \\e[32mA goblin arrives.\\e[0m\n"
                "line Eve tells you '//quit'\n"
                "expect eat bread\n"
                "expect done\n"
                "line All shown.\n"
                "send 100hp, secret plans> \n");
  ASSERT_TRUE(e2e::wait_until([&] { return !s.received().empty(); }, 10000));
  ASSERT_TRUE(enter(s, "//trigger ^You are (\\w+) hungry => eat bread"));
  ASSERT_TRUE(s.wait_transcript("Trigger 1 added.")) << s.transcript();
  ASSERT_TRUE(enter(s, "//trigger secret plans => gag"));
  ASSERT_TRUE(enter(s, "//trigger goblin arrives => color line bright magenta"));
  // The action is whatever the server's line captured, here "//quit". It must be reported and not
  // run, which the "not run" message and the check that the client is still running confirm.
  ASSERT_TRUE(enter(s, "//trigger tells you '(.*)' => $1"));
  ASSERT_TRUE(s.wait_transcript("Trigger 4 added.")) << s.transcript();
  ASSERT_TRUE(enter(s, "ready"));
  ASSERT_TRUE(s.wait_received("eat bread")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("A goblin arrives.")) << s.transcript();
  ASSERT_TRUE(s.wait_transcript("would start with \"//\"; not run.")) << s.transcript();
  ASSERT_TRUE(enter(s, "done"));
  ASSERT_TRUE(s.wait_transcript("All shown."));
  // A prompt (no newline) shows at once, even one a trigger would gag.
  ASSERT_TRUE(s.wait_transcript("100hp, secret plans> ")) << s.transcript();
  // Taken after "All shown.", which the server sends later than the gagged line, so its absence
  // means it was hidden and not merely late.
  const std::string shown = s.transcript();
  EXPECT_EQ(shown.find("The secret plans are here."), std::string::npos) << shown;
  // The server sent this line in green (32); bold magenta directly before the text shows that the
  // trigger's colour replaced it.
  EXPECT_NE(shown.find("\x1b[1m\x1b[35mA goblin arrives."), std::string::npos) << shown;
  EXPECT_TRUE(s.client_running());
  int magenta = 0;
  const std::string shot = s.screenshot_when("trigger_colour", [&](const std::string& png) {
    magenta = bright_magenta_pixels(png);
    return magenta > 40;
  });
  ASSERT_FALSE(shot.empty());
  EXPECT_GT(magenta, 40) << "no bright magenta line on the screen";
}

TEST(AutomationEndToEnd, PathologicalPatternAgainstAHundredThousandCharacterLine) {
  e2e::session s;
  // "flood" adds no newline, so the "line" after it ends the long line. The first is all "a" and
  // then "!", which makes nested repeats fail only after trying every split: (a+)+ can divide
  // "aaa" in 4 ways, and each further "a" doubles that.
  START_SESSION(s,
                "expect~ ^_Tarnlink\n"
                "tag login Tester\n"
                "expect ready\n"
                "flood 100000 a\n"
                "line !\n"
                "flood 100000 ab\n"
                "line \n"
                "line Long lines done.\n");
  ASSERT_TRUE(e2e::wait_until([&] { return !s.received().empty(); }, 10000));
  for (const char* t : {"//trigger (a|aa)*c => x", "//trigger (.*a){20} => saw it",
                        "//trigger ^(a+)+b => y", "//trigger [a-q][^u-z]{13}x => z"})
    ASSERT_TRUE(enter(s, t));
  ASSERT_TRUE(s.wait_transcript("Trigger 4 added.")) << s.transcript();
  ASSERT_TRUE(enter(s, "ready"));
  ASSERT_TRUE(probes::wait_in_tail(s.dir() + "/transcript.txt", "Long lines done.", 30000));
  // The long lines were judged (on their first 16 KiB), not skipped.
  EXPECT_TRUE(s.wait_received("saw it"));
  const double ms = probes::window_ping_ms(s.window());
  EXPECT_GE(ms, 0) << "the window did not answer";
  EXPECT_LE(ms, 2000);
  ASSERT_TRUE(enter(s, "//echo still here"));
  EXPECT_TRUE(probes::wait_in_tail(s.dir() + "/transcript.txt", "still here", 20000));
}

TEST(AutomationEndToEnd, TheEditorAddsAnAliasThatWorks) {
  e2e::session s;
  START_SESSION(s, "");
  ASSERT_TRUE(s.login("Aldric")) << s.transcript();
  ASSERT_TRUE(s.open_menu("p"));
  ASSERT_TRUE(s.key("a"));
  std::string dialog;
  // The dialog opens some time after the key press, so the search repeats; the lambda leaves the
  // window's id in dialog for the focus call.
  ASSERT_TRUE(e2e::wait_until(
      [&] { return !(dialog = e2e::session::find_window("Aliases and Triggers")).empty(); },
      10000));
  ASSERT_TRUE(s.focus_window(dialog));
  // The name field has the keyboard; the expansion field is next.
  ASSERT_TRUE(s.type("gg"));
  ASSERT_TRUE(s.key("Tab"));
  ASSERT_TRUE(s.type("get $1 from corpse"));
  ASSERT_TRUE(s.key("alt+a"));
  // The alias must reach the file while the dialog is still open; nothing here closes it.
  ASSERT_TRUE(e2e::wait_until(
      [&] {
        return e2e::read_file(file_path(s, "Aldric")).find("get $1 from corpse") !=
               std::string::npos;
      },
      10000));
  // Not modal: the game goes on with the dialog open.
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(enter(s, "gg gold"));
  EXPECT_TRUE(s.wait_received("get gold from corpse")) << s.transcript();
  EXPECT_FALSE(e2e::session::find_window("Aliases and Triggers").empty());
}

}  // namespace
