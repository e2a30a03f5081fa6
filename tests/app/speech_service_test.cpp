// The speech-dispatcher adapter against a real, private speech-dispatcher
// (private_speech_service.h): connecting happens off the main thread and
// is taken over by poll(), the end of each message comes back through
// poll(), cancel silences a message being said, and a missing service is a
// failure with a reason rather than a hang.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "app/core/speech_service.h"
#include "tests/app/private_speech_service.h"

// ThreadSanitizer reports a race inside the client library's own
// spd_close(): it destroys a mutex its event thread waited on, a thread it
// ends itself in code that is not instrumented. Nothing of ours is in it.
extern "C" const char* __tsan_default_suppressions() { return "race:spd_close\n"; }
// The library's spd_open2() drops a message it formatted when connecting
// fails (the one it hands back is freed). The library has no frame
// pointers, so the slow unwinder is needed to see it in the stack.
extern "C" const char* __lsan_default_suppressions() { return "leak:spd_open2\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

using speech_test::joined;
using speech_test::private_speech_service;
using speech_test::wait_for;

// A scratch folder, and the variables the client library reads, for one
// test.
class SpeechService : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/vh-speech-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    dir_ = path;
    setenv("XDG_CONFIG_HOME", (dir_ + "/xdg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SPEECHD_ADDRESS");
    unsetenv("XDG_CONFIG_HOME");
    if (!dir_.empty()) {
      EXPECT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
  }
  // Waits until the message being said has ended.
  static bool wait_ended(pelk_speech_service& s) {
    return wait_for(
        [&] {
          bool ended = false;
          s.poll(&ended);
          return ended;
        },
        10000);
  }
  std::string dir_;
};

TEST_F(SpeechService, SaysReportsTheEndAndCancels) {
  private_speech_service voice(dir_ + "/speech");
  const std::string failed = voice.start();
  if (!failed.empty()) GTEST_SKIP() << failed;
  setenv("SPEECHD_ADDRESS", voice.address().c_str(), 1);
  voice.set_free(true);

  pelk_speech_service s;
  EXPECT_FALSE(s.say("Too early."));
  s.open();
  EXPECT_FALSE(s.ready());
  ASSERT_TRUE(
      wait_for([&] { return s.poll(nullptr) != pelk_speech_service::SPEECH_OPENING; }, 10000));
  ASSERT_EQ(s.state(), pelk_speech_service::SPEECH_READY) << s.error();
  ASSERT_TRUE(s.say("First line."));
  ASSERT_TRUE(wait_ended(s));
  EXPECT_EQ(joined(voice.spoken()), "First line.\n");

  // A held message has not ended; cancel silences it, and what is said
  // next ends on its own.
  voice.set_free(false);
  ASSERT_TRUE(s.say("Held line."));
  ASSERT_TRUE(voice.wait_spoken("Held line."));
  bool ended = true;
  s.poll(&ended);
  EXPECT_FALSE(ended);
  s.cancel();
  voice.set_free(true);
  ASSERT_TRUE(s.say("After cancel."));
  ASSERT_TRUE(wait_ended(s));
  EXPECT_EQ(joined(voice.spoken()), "First line.\nHeld line.\nAfter cancel.\n");

  s.close();
  EXPECT_EQ(s.state(), pelk_speech_service::SPEECH_CLOSED);
  EXPECT_FALSE(s.say("Closed."));
}

TEST_F(SpeechService, WithoutAServiceConnectingFailsWithAReasonAndMayBeTriedAgain) {
  // Nothing listens there, and the service may not be started for us.
  ASSERT_EQ(mkdir((dir_ + "/xdg").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_ + "/xdg/speech-dispatcher").c_str(), 0700), 0);
  std::ofstream(dir_ + "/xdg/speech-dispatcher/speechd.conf") << "DisableAutoSpawn\n";
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir_ + "/no-such-socket").c_str(), 1);

  pelk_speech_service s;
  for (int attempt = 0; attempt < 2; ++attempt) {
    s.open();
    EXPECT_EQ(s.state(), pelk_speech_service::SPEECH_OPENING);
    ASSERT_TRUE(
        wait_for([&] { return s.poll(nullptr) != pelk_speech_service::SPEECH_OPENING; }, 10000));
    EXPECT_EQ(s.state(), pelk_speech_service::SPEECH_FAILED);
    EXPECT_FALSE(s.error().empty());
    EXPECT_FALSE(s.ready());
    EXPECT_FALSE(s.say("Nobody hears this."));
  }
}

}  // namespace
