// The real client speaking through a real speech-dispatcher started for
// the test (tests/app/private_speech_service.h): what the client asked to
// be said is read back from the voice's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/private_speech_service.h"
#include "tests/e2e/e2e_harness.h"

namespace {

using speech_test::joined;
using speech_test::private_speech_service;

// Skips the test unless the harness and a private speech-dispatcher are
// there; the client of s then speaks through voice.
#define START_VOICE(s, voice)                                   \
  const std::string why = e2e::session::missing_prerequisite(); \
  if (!why.empty()) GTEST_SKIP() << why;                        \
  e2e::session s;                                               \
  private_speech_service voice(s.dir() + "/speech");            \
  const std::string failed = voice.start();                     \
  if (!failed.empty()) GTEST_SKIP() << failed;                  \
  voice.set_free(true);                                         \
  s.set_client_environment("SPEECHD_ADDRESS", voice.address())

TEST(SpeechEndToEnd, SaysServerLinesOnlyStopsAtOnceAndSkipsFloods) {
  START_VOICE(s, voice);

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

// A trigger's "speak" says its words in place of the gagged line.
TEST(SpeechEndToEnd, ATriggerSpeaksItsWords) {
  START_VOICE(s, voice);
  // The first answer shares the echoed command's line, which a trigger can
  // no longer hide: the troll comes on a line of its own.
  ASSERT_TRUE(
      s.start("timeout 60000\nexpect look\nline A cave.\nline A troll attacks you!\n"
              "line Done.\nexpect never\n"))
      << s.error();
  ASSERT_TRUE(s.focus());
  ASSERT_TRUE(s.type("//speak on") && s.key("Return"));
  ASSERT_TRUE(s.wait_transcript("Speak Incoming Text is on.")) << s.transcript();
  ASSERT_TRUE(s.type("//separator ;;") && s.key("Return"));
  ASSERT_TRUE(s.type("//trigger ^A (\\w+) attacks you => speak Beware the $1;;gag") &&
              s.key("Return"));
  ASSERT_TRUE(s.type("look") && s.key("Return"));
  ASSERT_TRUE(voice.wait_spoken("Done.")) << joined(voice.spoken());
  EXPECT_EQ(joined(voice.spoken()), "A cave.\nBeware the troll\nDone.\n");
  EXPECT_EQ(e2e::count_of(s.transcript(), "A troll attacks you!"), 0) << s.transcript();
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
