// The main frame and the sound card, in-process under the test command's
// X server: the saved setting starts audio, "Enable Sounds" switches it,
// a real click on a panel button plays the click tick onto a capturing
// sound card, and without a sound card everything stays off and quiet.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "app/main_frame.h"
#include "audio/audio_objects.h"
#include "audio/audio_output.h"
#include "config/kx_config.h"
#include "panels/button_bars.h"
#include "panels/buttons.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "tests/audio/audio_capture.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_dir.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libasound.so\nleak:libportaudio.so\nleak:libjack.so\n";
}

namespace {

std::string source_dir() {
  const char* d = getenv("VH_SOURCE_DIR");
  return d && *d ? d : ".";
}

class AudioFrame : public frame_test {
 protected:
  // A frame made with "Enable Sounds" saved as on.
  void make_frame_with_sounds() {
    kx_config().load_system_audio(1);
    make_frame();
    wait_until([&] { return frame_->IsShownOnScreen(); }, 2000);
  }
  bool sounds_checked() { return frame_->GetMenuBar()->IsChecked(34); }
  void sound_tag(const char* name) {
    frame_->session().dispatcher().dispatch("sound", name, static_cast<int>(strlen(name)));
  }

  test_dir dir_;
};

TEST_F(AudioFrame, WithoutASoundCardEverythingStaysOff) {
  audio_capture::use_no_device(dir_.path());
  log_capture log(2);
  make_frame_with_sounds();
  EXPECT_EQ(kx_config().get_system_audio(), 0);
  EXPECT_FALSE(sounds_checked());
  EXPECT_EQ(audio_enabled(), 0);
  EXPECT_TRUE(log.contains("Error in start_audio_internal() - no device available.\n"))
      << log.text();
  EXPECT_TRUE(
      log.contains("Warning in pelk_mw::delayed_initialization() - unable to open audio path.  "
                   "Disabling in config.\n"));
  // Ticking "Enable Sounds" tries again, fails and unticks it.
  menu(34);
  EXPECT_TRUE(log.contains("KxConfig::SetSystemAudio() - unable to start audio.  Disabling.\n"));
  EXPECT_EQ(kx_config().get_system_audio(), 0);
  EXPECT_FALSE(sounds_checked());
  // With sounds off the server's sound tags are not even looked up.
  sound_tag("fight/hit");
  EXPECT_FALSE(log.contains("no sound available"));
}

TEST_F(AudioFrame, ClickTickAndMenuSwitchReachTheSoundCard) {
  const std::string capture = dir_ / "capture.raw";
  audio_capture::use_capture_device(dir_.path(), capture, source_dir());
  log_capture log(1);
  make_frame_with_sounds();
  ASSERT_EQ(audio_enabled(), 1) << log.text();
  EXPECT_TRUE(sounds_checked());
  sound_tag("no/such/sound");
  EXPECT_TRUE(
      log.contains("pelk_soundpack::parse_audio_tag - no sound available for 'no/such/sound'"));

  // A real pointer press on a panel button of the frame: F1 of the
  // function-key row, which offline only gives the focus back to the input
  // line.
  kx_config().set_fkey_button_display(1);
  pelk_fkey_button* button = frame_->button_panels().fkey_manager()->button(1);
  ASSERT_NE(button, nullptr);
  wait_until([&] { return button->IsShownOnScreen(); }, 2000);
  ASSERT_TRUE(button->IsShownOnScreen());
  settle_events();
  int clicks = 0;
  // Bound last, so called before the key's own handler, which it lets run.
  button->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    clicks++;
    event.Skip();
  });
  wxUIActionSimulator sim;
  sim.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
  settle_events();
  sim.MouseDown();
  wait_until([&] { return clicks > 0; }, 2000);
  sim.MouseUp();
  ASSERT_EQ(clicks, 1);
  wait_until([&] { return audio_capture::wait_for_spans(capture, 1, 0); }, 30000);

  // Unticking "Enable Sounds" stops the stream, which closes the capture.
  menu(34);
  EXPECT_EQ(audio_enabled(), 0);
  EXPECT_FALSE(sounds_checked());
  const std::vector<int16_t> got = audio_capture::read_capture(capture);
  const std::vector<audio_capture::span> spans = audio_capture::sounding_spans(got);
  ASSERT_EQ(spans.size(), 1u);
  ASSERT_EQ(spans[0].last - spans[0].first + 1, (size_t)pelk_audio_noise_tick::frames);
  pelk_audio_noise_tick tick;
  int16_t l = 0, r = 0;
  for (size_t f = spans[0].first; f <= spans[0].last; f++) {
    tick.render(&l, &r);
    ASSERT_EQ(got[2 * f], l) << f;
    ASSERT_EQ(got[2 * f + 1], r) << f;
  }

  menu(34);
  EXPECT_EQ(audio_enabled(), 1);
  EXPECT_TRUE(sounds_checked());
}

}  // namespace
