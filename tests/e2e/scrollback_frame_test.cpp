// The main scrollback's extras in the real frame, in-process under the test
// command's X server: Save Logfile writes the file and tells the player, a
// real click on an address opens it through the browser opener (a
// recording stand-in first on PATH) and copies it, and the server's colour
// flash tints the display's background until it has faded.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <fstream>
#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/textctrl.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"
#include "tests/support/test_dir.h"

namespace {

class ScrollbackFrame : public frame_test {
 protected:
  void SetUp() override {
    // Sounds off: with no sound card the start would put its notice on the
    // scrollback these tests read from its first line.
    kx_config().load_system_audio(0);
    make_frame();
    wait_until([&] { return frame_->IsShownOnScreen(); }, 2000);
    display_ = frame_->main_target().display();
    ASSERT_NE(display_, nullptr);
    text_ = static_cast<pelk_textctrl*>(display_->text());
  }
  void show(const std::string& bytes) {
    display_->display_ansi_text(bytes.data(), (int)bytes.size());
  }
  // Whether the scrollback's text ends with message ("\n" where a line
  // ended with a newline).
  bool ends_with(const std::string& message) {
    std::string all, line;
    for (int i = 0; i <= text_->last_line(); i++) {
      text_->line_text(i, line);
      all += line;
      if (text_->line_at(i)->hard_newline) all += "\n";
    }
    const bool ok = all.size() >= message.size() &&
                    all.compare(all.size() - message.size(), message.size(), message) == 0;
    if (!ok)
      ADD_FAILURE() << "the scrollback ends with: "
                    << all.substr(all.size() > 300 ? all.size() - 300 : 0);
    return ok;
  }

  test_dir dir_;
  pelk_ansi_display_core* display_ = nullptr;
  pelk_textctrl* text_ = nullptr;
};

TEST_F(ScrollbackFrame, SaveLogfileWritesTheChosenFormatAndSaysWhere) {
  show("\x1b[1m\x1b[31mThe rat bites <you> & runs.\x1b[0m\n");
  // A name that is not ASCII is the same file on disk as in the dialog.
  const std::string html = dir_ / "Log \xc3\xa5r.html";
  ASSERT_EQ(frame_->links().save_logfile(wxString::FromUTF8(html.c_str()), 0), 1);
  const std::string page = read_file(html);
  EXPECT_NE(page.find("<span class=\"bred\">The rat bites &lt;you&gt; &amp; runs.</span>"),
            std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 28), "\n</tt></pre></body>\n</html>\n");
  // The message shows the name as the display can: the Latin-1 letter
  // spelled in ASCII.
  EXPECT_TRUE(ends_with("\n\nHTML log saved to file '" + (dir_ / "Log ar.html") + "'.\n\n"));

  // The plain-text filter wins over the name's extension.
  const std::string plain = dir_ / "log.html";
  ASSERT_EQ(frame_->links().save_logfile(wxString::FromUTF8(plain.c_str()), 1), 1);
  const std::string saved = read_file(plain);
  EXPECT_EQ(saved.rfind("The rat bites <you> & runs.\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("HTML log saved to file '"),
            std::string::npos);  // the earlier message is text too
  EXPECT_TRUE(ends_with("\n\nPlain text log saved to file '" + plain + "'.\n\n"));

  // A file that cannot be written: the error, never "saved", and the
  // old file is left alone.
  const std::string bad = dir_ / "no such folder/log.txt";
  EXPECT_EQ(frame_->links().save_logfile(wxString::FromUTF8(bad.c_str()), 1), 0);
  EXPECT_TRUE(
      ends_with("\n\nError - unable to open file '" + bad + "'.\nLogfile was not saved!\n\n"));
  EXPECT_EQ(read_file(plain), saved);
}

TEST_F(ScrollbackFrame, ARealClickOnAnAddressOpensSelectsAndCopiesIt) {
  // The opener the frame starts is a script that records its arguments.
  const std::string bin = dir_ / "bin", opened = dir_ / "opened.txt";
  mkdir(bin.c_str(), 0700);
  std::ofstream(bin + "/xdg-open")
      << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + opened + "'\n";
  chmod((bin + "/xdg-open").c_str(), 0700);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + old_path).c_str(), 1);

  show("Maps and guides: (www.vornhold.test/guide).\n");
  settle_events();
  // The pixel of the 'v' of "vornhold" on screen.
  std::string line;
  int target_line = -1;
  for (int i = 0; i <= text_->last_line() && target_line < 0; i++) {
    text_->line_text(i, line);
    if (line.find("www.vornhold") != std::string::npos) target_line = i;
  }
  ASSERT_GE(target_line, 0);
  const int offset = (int)line.find("vornhold");
  wxPoint at(-1, -1);
  for (int y = 0; y < text_->GetClientSize().GetHeight() && at.x < 0; y += 2)
    for (int x = 0; x < text_->GetClientSize().GetWidth() && at.x < 0; x++) {
      const pelk_text_position p = text_->translate_xy_to_line_and_offset(x, y);
      if (p.line == target_line && p.offset == offset) at = wxPoint(x, y);
    }
  ASSERT_GE(at.x, 0);

  wxUIActionSimulator sim;
  sim.MouseMove(text_->ClientToScreen(at));
  settle_events();
  sim.MouseDown();
  sim.MouseUp();
  const bool ran = wait_until([&] { return !read_file(opened).empty(); }, 5000);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(ran);
  EXPECT_EQ(read_file(opened), "1|http://www.vornhold.test/guide\n");
  EXPECT_EQ(text_->has_selection(), 1);
  EXPECT_EQ(text_->selection_start().offset, (int)line.find("www."));
  std::string clipboard;
  ASSERT_EQ(get_clipboard_data(clipboard), 1);
  EXPECT_EQ(clipboard, "www.vornhold.test/guide");
}

TEST_F(ScrollbackFrame, ColourFlashTintsTheBackgroundUntilItFades) {
  const pelk_color base = text_->base_background();
  auto flash = [&](const char* args) {
    std::string data = std::string("colorflash ") + args;
    frame_->session().dispatcher().dispatch("event", data.c_str(), (int)data.size());
  };
  flash("ff0000 ff0000 5");
  EXPECT_EQ(text_->background(), pelk_color(255, 0, 0));
  EXPECT_TRUE(text_->in_animation_list());
  // The frame's 20 ms ticks fade it out and hand the background back.
  ASSERT_TRUE(wait_until([&] { return !text_->flash_running(); }, 3000));
  EXPECT_EQ(text_->background(), base);

  // "Show Color Flash Events" off: the server's flash is ignored.
  kx_config().set_colorflash_enable(0);
  flash("ff0000 ff0000 5");
  EXPECT_FALSE(text_->flash_running());
  EXPECT_EQ(text_->background(), base);
  kx_config().set_colorflash_enable(1);
}

}  // namespace
