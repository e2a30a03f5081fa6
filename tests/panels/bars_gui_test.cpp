// The function-key bar, hint buttons, direction pad, popup windows and the
// channel window under a real X server, with a recording host in place of
// the main window and real pointer events for the clicks.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "display/ansi_display.h"
#include "display/display_host.h"
#include "panels/bar_host.h"
#include "panels/button_bars.h"
#include "panels/channel_window.h"
#include "panels/font.h"
#include "panels/popup_window.h"
#include "panels/themes.h"
#include "tests/gui_pump.h"
#include "tests/support/log_capture.h"

namespace {

// Clicks, opens and feeds the function-key bar, hint buttons, direction pad, popups and channel
// window, then compares what they sent, showed and logged with fixed expectations. The recording
// host keeps the calls made to it as plain lists and also answers them, handing out menu ids and
// stored geometry. The fixture builds a fresh frame and host for a test, and its click helper
// moves the real pointer and pumps events until a condition holds. Panels are created inside the
// test body, so they are gone before TearDown destroys the frame they were given.
class recording_host : public pelk_panel_host {
 public:
  bool connected = true;
  std::vector<std::pair<std::string, int>> commands;
  std::vector<std::string> menu;  // labels, newest first
  std::vector<std::pair<int, bool>> checks;
  int menu_resets = 0;
  int focus_returns = 0;
  std::vector<pelk_ansi_display_core*> closing;
  // Geometry by popup name, at most one record per name when filled through store_popup_geometry.
  // A test may push a record here first to imitate a saved position.
  std::vector<single_popup_window> records;

  bool panel_connected() override { return connected; }
  void panel_command(const char* text, int echo) override { commands.emplace_back(text, echo); }
  void panel_return_focus() override { focus_returns++; }
  int popup_menu_add(const std::string& label) override {
    menu.insert(menu.begin(), label);
    // The label is already in the list when its size is read, so the first popup gets id 94 and
    // the second 95. An id stays with its popup although the labels themselves shift down.
    return 93 + int(menu.size());
  }
  void popup_menu_check(int id, bool checked) override { checks.emplace_back(id, checked); }
  void popup_menu_reset() override {
    // Ids are derived from the list's size, so emptying it also restarts them at 94.
    menu.clear();
    menu_resets++;
  }
  void popup_display_closing(pelk_ansi_display_core* display) override {
    closing.push_back(display);
  }
  single_popup_window popup_geometry(const std::string& name) override {
    for (const auto& r : records)
      if (r.name == name) return r;
    // An unknown name yields a default record carrying just the name; the caller gets no separate
    // sign that nothing was stored.
    single_popup_window g;
    g.name = name;
    return g;
  }
  // Replaces the record of the same name or puts a new one in front, so saving twice does not
  // leave duplicates for popup_geometry to find.
  void store_popup_geometry(const single_popup_window& g) override {
    for (auto& r : records)
      if (r.name == g.name) {
        r = g;
        return;
      }
    records.insert(records.begin(), g);
  }
  // Drops the echo values, so a test can compare the order of the commands as one plain list.
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& c : commands) out.push_back(c.first);
    return out;
  }
};

class Bars : public testing::Test {
 protected:
  void SetUp() override {
    // The fonts are global and outlive a test, so they are created just once per process, while
    // the themes are set up again for each test.
    if (!pelk_button_font) create_fonts(9);
    create_themes();
    select_button_theme(1);
    frame = new wxFrame(nullptr, wxID_ANY, "bars", wxPoint(0, 0), wxSize(1000, 700));
    frame->Show();
    // The clicks use screen coordinates, so the frame has to be on screen before a test places
    // anything in it.
    wait_until([&] { return frame->IsShownOnScreen(); }, 2000);
    // Parks the pointer beyond the 1000 by 700 frame, so that no button starts out under it.
    sim.MouseMove(1270, 1010);
    settle_events();
  }
  void TearDown() override {
    frame->Destroy();
    // A top-level window is only queued for deletion by Destroy(); pumping events lets it really
    // go before the next test starts.
    settle_events();
  }
  // A left click in the middle of w; waits until done() or 2 s.
  void click(wxWindow* w, const std::function<bool()>& done) {
    sim.MouseMove(w->ClientToScreen(wxPoint(w->GetSize().x / 2, w->GetSize().y / 2)));
    // The move has to reach the window before the press does.
    settle_events();
    sim.MouseDown();
    // The button is still held down while done() is polled. A condition met by the press ends the
    // wait at once; one that needs the release would run into the timeout.
    wait_until(done, 2000);
    sim.MouseUp();
    settle_events();
    sim.MouseMove(1270, 1010);
    settle_events();
  }

  wxFrame* frame = nullptr;
  wxUIActionSimulator sim;
  recording_host host;
  // The popup and channel displays alone: the default answers.
  pelk_display_host displays;
  int ticks = 0;
  // Captures the fixture, which outlives the panels in a test body, so the copies they hold stay
  // valid.
  const pelk_click_sound count_tick = [this] { ticks++; };
};

TEST_F(Bars, FunctionKeySendsItsNameWhileConnected) {
  pelk_fkey_manager keys(frame, host);
  keys.set_click_sound(count_tick);
  keys.set_area(0, 600, pelk_fkey_manager::preferred_width(46), 46);
  // The button starts 3 below the bar's top at 600, and its height of 41 leaves 2 of the 46 pixels
  // under it.
  EXPECT_EQ(keys.button(3)->GetRect(), wxRect(91, 603, 41, 41));
  {
    log_capture log(2);
    keys.setup_button("bf3", "cast 'magic missile' rat");
    // Number 10 is accepted without a warning, while 13 is refused with one.
    keys.setup_button("bf10", "nothing");
    keys.setup_button("bf13", "bogus");
    EXPECT_FALSE(log.contains("number 10"));
    EXPECT_TRUE(log.contains(
        "Warning in pelk_fkey_manager::setup_button(), requested button number 13 is bogus.  Ignoring.\n"));
  }
  EXPECT_EQ(keys.button(3)->text(), "cast 'magic missile' rat");
  EXPECT_TRUE(keys.button(3)->is_active());
  EXPECT_FALSE(keys.button(4)->is_active());
  EXPECT_FALSE(keys.button(3)->lines().line1.empty());

  click(keys.button(3), [&] { return !host.commands.empty(); });
  ASSERT_EQ(host.commands.size(), 1u);
  // What goes out is the key's own name with a two-digit number, not the text given to
  // setup_button(); the second value is echo, here 0.
  EXPECT_EQ(host.commands[0], std::make_pair(std::string("f03"), 0));
  EXPECT_EQ(host.focus_returns, 1);
  EXPECT_EQ(ticks, 1);

  host.connected = false;
  // Focus goes back to the host even when nothing may be sent, which gives the wait something that
  // does happen. The command count must then still be 1.
  click(keys.button(3), [&] { return host.focus_returns == 2; });
  EXPECT_EQ(host.commands.size(), 1u);
  // An empty text is how a key is switched off again.
  keys.setup_button("bf3", "");
  EXPECT_FALSE(keys.button(3)->is_active());
}

TEST_F(Bars, HintButtonsFromRecords) {
  pelk_hint_buttons hints(frame);
  hints.set_area(900, 134, 97, 500);
  std::vector<std::string> sent;
  hints.set_command_handler([&](const char* command) { sent.push_back(command); });
  hints.set_click_sound(count_tick);
  // A record is the label, a newline and the command; the click further down sends just the second
  // part.
  hints.setup_button("b1", "Look\nlook");
  hints.setup_button("b2", "Score\nscore");
  hints.setup_button("b5", "Kill rat\nkill rat");
  EXPECT_EQ(hints.button(1)->GetRect(), wxRect(900, 150, 97, 26));
  EXPECT_EQ(hints.button(2)->GetRect(), wxRect(900, 183, 97, 26));
  // Buttons 1 and 2 are 33 apart, yet button 5 lies 49 below button 2 rather than 3 * 33 = 99, so
  // the unused 3 and 4 do not keep full rows free.
  EXPECT_EQ(hints.button(5)->GetRect(), wxRect(900, 232, 97, 26));
  EXPECT_TRUE(hints.button(5)->IsShown());
  EXPECT_FALSE(hints.button(3)->IsShown());

  click(hints.button(5), [&] { return !sent.empty(); });
  EXPECT_EQ(sent, std::vector<std::string>{"kill rat"});
  EXPECT_EQ(ticks, 1);

  // A single line clears the button; "b5t" is no button record at all.
  hints.setup_button("b5t", "x\ny");
  EXPECT_STREQ(hints.button(5)->get_command(), "kill rat");
  hints.setup_button("b5", "Kill rat");
  EXPECT_FALSE(hints.button(5)->IsShown());
  {
    log_capture log(2);
    hints.setup_button("b13", "x\ny");
    EXPECT_TRUE(log.contains(
        "Warning in pelk_hint_buttons::setup_button(), requested button number 13 is bogus.  Ignoring.\n"));
  }
  // The offline set does not use button 2, which still holds its Score record here; after these
  // two calls it must be hidden.
  hints.clear_hints();
  hints.set_offline_hints();
  EXPECT_STREQ(hints.button(1)->get_label(), "Connect");
  EXPECT_STREQ(hints.button(12)->get_command(), "quit");
  EXPECT_FALSE(hints.button(2)->IsShown());
}

TEST_F(Bars, DirectionPadLightsExitsAndSendsItsCommand) {
  pelk_direction_buttons pad(frame);
  pad.set_area(880, 2, 97, 130);
  pad.set_visible(true);
  std::vector<std::string> sent;
  pad.set_command_handler([&](const char* command) { sent.push_back(command); });
  pad.set_click_sound(count_tick);
  // Disabled until "dirs on": a click sends nothing and is silent.
  click(pad.button(2), [] { return false; });
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(ticks, 0);
  pad.enable_all();
  // The argument is a bit mask, not a button number. The value 1 belongs to button 1, which goes
  // dark below once set_exits(4) leaves that bit out.
  pad.set_exits(1 | 4);
  for (int i = 0; i < pelk_direction_count; i++)
    EXPECT_EQ(pad.button(i)->is_lit(), i == 1 || i == 4 || i == 5) << pelk_direction_defs[i].label;
  // The picture follows the lit state however many changes came between
  // two paints: out and back again shows the first picture once more.
  auto picture = [&](int i) {
    // Lets the pending repaint run first; otherwise the buffer could still hold the previous
    // picture.
    settle_events();
    const pelk_bitmap& b = pad.button(i)->back_buffer();
    // Copies the pixels, because the reference leads to the button's own buffer, which later
    // paints overwrite.
    return std::vector<uint32_t>(b.pixels(), b.pixels() + b.GetWidth() * b.GetHeight());
  };
  const std::vector<uint32_t> lit = picture(1);
  pad.set_exits(4);
  const std::vector<uint32_t> dark = picture(1);
  EXPECT_NE(lit, dark);
  // No events are pumped between these three calls, so the repaint happens only when picture()
  // settles, with the last mask in force.
  pad.set_exits(1);
  pad.set_exits(0);
  pad.set_exits(1 | 4);
  EXPECT_EQ(picture(1), lit);
  click(pad.button(2), [&] { return !sent.empty(); });
  EXPECT_EQ(sent, std::vector<std::string>{"neast"});
  EXPECT_EQ(ticks, 1);
  // The right edge is 946 + 31 = 977, which is the pad's own right edge, 880 + 97.
  EXPECT_EQ(pad.button(2)->GetRect(), wxRect(946, 35, 31, 31));
}

TEST_F(Bars, PopupOpensClosesAndTellsTheServer) {
  pelk_popup_manager popups(frame, host, displays);
  popups.set_click_sound(count_tick);  // before the popup's button exists
  popups.set_area(368, 600, 600, 46);
  // The record's lines are the name, the title, columns and rows, and the command to send on
  // opening.
  ASSERT_TRUE(popups.create_window("who\nWho list\n40 20\nwho\n"));
  // A known name still returns true; the unchanged count and the single menu label show that no
  // second popup was made.
  ASSERT_TRUE(popups.create_window("who\nAgain\n1 1\nagain\n"));  // ignored
  ASSERT_EQ(popups.count(), 1u);
  EXPECT_EQ(host.menu, std::vector<std::string>{"who"});
  pelk_popup_button* b = popups.find_button("who");
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->target(), nullptr);
  pelk_popup_window* w = b->target();
  EXPECT_FALSE(w->IsShown());
  // The bar's area starts at (368, 600), so the button is inset by 4 both ways.
  EXPECT_EQ(b->GetRect(), wxRect(372, 604, 39, 39));
  // 40 columns of the widest glyph, 20.5 lines.
  int widest = 0, fw = 0, line = 0;
  for (int c = 32; c <= 126; c++)
    widest = std::max(widest, pelk_main_font->glyph_width((unsigned char)c));
  pelk_main_font->glyph_size('f', &fw, &line);
  EXPECT_EQ(w->GetClientSize(), wxSize(40 * widest, 20 * line + line / 2));

  click(b, [&] { return w->IsShown(); });
  EXPECT_TRUE(w->IsShown());
  // The opening notice goes out before the popup's own command, and the order is part of the
  // check.
  EXPECT_EQ(host.sent(), (std::vector<std::string>{"kxlwindow open who", "who"}));
  EXPECT_EQ(host.commands[0].second, 0);
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_DOWN);
  EXPECT_EQ(host.checks.back(), std::make_pair(94, true));
  EXPECT_EQ(ticks, 1);

  click(b, [&] { return !w->IsShown(); });
  EXPECT_FALSE(w->IsShown());
  // Closing sends one notice and does not repeat the popup's command.
  EXPECT_EQ(host.sent().back(), "kxlwindow close who");
  EXPECT_EQ(b->get_state(), pelk_image_button::STATE_UP);
  EXPECT_EQ(host.checks.back(), std::make_pair(94, false));
}

// The toolkit's idle processing passes hidden popups by: a server can make
// dozens, and walking each one's windows on every idle event cost CPU.
TEST_F(Bars, HiddenPopupsGetNoIdleEvents) {
  pelk_popup_manager popups(frame, host, displays);
  popups.set_area(368, 600, 600, 46);
  ASSERT_TRUE(popups.create_window("who\nWho list\n40 20\nwho\n"));
  pelk_popup_window* w = popups.find_button("who")->target();
  int idles = 0;
  // Bound to the display inside the popup, so the counter moves only if the idle walk gets as far
  // as the popup's children. Skip() leaves the display's own idle handling in place.
  w->display()->Bind(wxEVT_IDLE, [&](wxIdleEvent& e) {
    ++idles;
    e.Skip();
  });
  wxIdleEvent idle;
  // Called directly rather than through the event loop, which makes the number of idle passes
  // exact.
  w->SendIdleEvents(idle);
  EXPECT_EQ(idles, 0);
  // The test pumps no events between showing the window and the second pass, so a count of 1 comes
  // from that pass alone.
  w->Show(true);
  w->SendIdleEvents(idle);
  EXPECT_EQ(idles, 1);
  w->Hide();
}

TEST_F(Bars, PopupOrderPositionsAndServerCommands) {
  pelk_popup_manager popups(frame, host, displays);
  single_popup_window saved;
  saved.name = "A";
  saved.x = -500;
  saved.y = 100;
  // Stored before the popup exists, so the record is there whenever the manager asks for it.
  host.records.push_back(saved);
  // The command begins with two slashes, a client command. Opening A must refuse it and log that,
  // while the opening notice still goes out.
  ASSERT_TRUE(popups.create_window("A\nFirst\n10 5\n//debugfilename /tmp/owned\n"));
  // The empty fourth line means no command, and the fifth keeps the button off the bar. The button
  // object still exists, so find_button() returns it.
  ASSERT_TRUE(popups.create_window("B\nMenu only\n10 5\n\nmenuonly\n"));
  ASSERT_TRUE(popups.create_window("C\nThird & last\n10 5\nc\n"));
  EXPECT_FALSE(popups.find_button("B")->IsShown());

  // Ctrl+1 is the newest bar popup, Ctrl+2 the older one, then menu-only.
  {
    log_capture log(2);
    popups.toggle_popup_by_index(2);
    EXPECT_TRUE(log.contains("X value -500 too near display edge"));
    EXPECT_TRUE(log.contains("refusing client command '//debugfilename /tmp/owned'"));
  }
  EXPECT_EQ(host.sent(), std::vector<std::string>{"kxlwindow open A"});
  // Only the bad coordinate is replaced: x goes from -500 to 48, y stays at 100.
  EXPECT_EQ(popups.find_button("A")->target()->GetPosition(), wxPoint(48, 100));
  popups.toggle_popup_by_index(3);  // B: an empty command sends nothing
  popups.toggle_popup_by_index(1);
  // With three popups the valid indexes are 1 to 3, so neither 4 nor 0 may add a command to the
  // list.
  popups.toggle_popup_by_index(4);
  popups.toggle_popup_by_index(0);
  EXPECT_EQ(host.sent(), (std::vector<std::string>{"kxlwindow open A", "kxlwindow open B",
                                                   "kxlwindow open C", "c"}));
  // B was added second, hence 93 + 2 = 95. It was opened through index 3 above, so this toggle
  // closes it.
  EXPECT_TRUE(popups.toggle_popup_by_menu_id(95));  // B
  EXPECT_FALSE(popups.find_button("B")->target()->IsShown());
  EXPECT_FALSE(popups.toggle_popup_by_menu_id(110));

  {
    log_capture log(2);
    EXPECT_FALSE(popups.create_window("D\nNo size\n10"));
    EXPECT_TRUE(log.contains("Error in pelk_popup_manager::create_window(), no size.\n"));
  }

  // Moved, then saved; a reset puts it back at (48, 48) and clears the record.
  popups.find_button("C")->target()->Move(300, 200);
  popups.save_positions();
  EXPECT_EQ(host.popup_geometry("C").x, 300);
  EXPECT_EQ(host.popup_geometry("C").y, 200);
  EXPECT_GT(host.popup_geometry("C").width, 0);
  popups.reset_positions();
  EXPECT_EQ(popups.find_button("C")->target()->GetPosition(), wxPoint(48, 48));
  EXPECT_EQ(host.popup_geometry("C").x, 0);
  EXPECT_EQ(host.popup_geometry("C").width, 0);

  // Going away: each display is announced first, the menu is reset.
  pelk_ansi_display* a = popups.find_display("A");
  popups.destroy_all();
  // The count includes B, which is closed by now: a hidden popup's display is announced too.
  EXPECT_EQ(host.closing.size(), 3u);
  EXPECT_NE(std::find(host.closing.begin(), host.closing.end(), a), host.closing.end());
  EXPECT_EQ(host.menu_resets, 1);
  EXPECT_EQ(popups.find_display("A"), nullptr);
  EXPECT_EQ(popups.count(), 0u);
}

TEST_F(Bars, ChannelTabsTurnRedAndClearOnClick) {
  pelk_channel_window channels(frame, displays);
  channels.set_area(0, 0, 880, 200);
  channels.set_visible(true);
  // Until clear_divert_channel() incoming text belongs to this channel, and display_socket_data()
  // returns true to say it took the text.
  channels.divert_channel("gossip");
  EXPECT_TRUE(channels.display_socket_data("Mira: hi\n", 9));
  channels.clear_divert_channel();
  channels.flush_displays();
  pelk_channel_button* gossip = channels.tab_of("gossip");
  ASSERT_NE(gossip, nullptr);
  EXPECT_EQ(gossip->get_state(), pelk_image_button::STATE_DOWN);  // unread
  EXPECT_EQ(gossip->page_box()->get_state(), pelk_image_button::STATE_DOWN);
  EXPECT_TRUE(channels.display_of("(all)")->IsShown());
  EXPECT_FALSE(channels.placeholder_tab()->IsShown());

  click(gossip, [&] { return gossip->get_state() == pelk_image_button::STATE_UP; });
  EXPECT_EQ(gossip->get_state(), pelk_image_button::STATE_UP);
  EXPECT_TRUE(channels.display_of("gossip")->IsShown());
  EXPECT_FALSE(channels.display_of("(all)")->IsShown());
  EXPECT_EQ(channels.tab_of("(all)")->get_state(), pelk_image_button::STATE_DISABLED);

  // Its page box moves it to the other page: only "(all)" stays here.
  click(gossip->page_box(), [&] { return !gossip->IsShown(); });
  EXPECT_FALSE(gossip->IsShown());
  EXPECT_TRUE(channels.display_of("(all)")->IsShown());
  // The page button switches to the other page, where the moved tab is visible again; its DOWN
  // state marks that page.
  click(channels.page_button(), [&] { return gossip->IsShown(); });
  EXPECT_TRUE(gossip->IsShown());
  EXPECT_EQ(channels.page_button()->get_state(), pelk_image_button::STATE_DOWN);

  channels.clear_channels();
  EXPECT_TRUE(channels.placeholder_tab()->IsShown());
  EXPECT_TRUE(channels.placeholder_display()->IsShown());
  // With no channel being diverted the text is not taken, and the false result tells the caller
  // so.
  EXPECT_FALSE(channels.display_socket_data("x", 1));
}

TEST_F(Bars, ChannelDisplayShowsItsTopLineWhole) {
  pelk_channel_window channels(frame, displays);
  channels.set_visible(true);
  channels.divert_channel("gossip");
  std::string chat;
  for (int i = 0; i < 60; i++) chat += "Mira: line " + std::to_string(i) + "\n";
  EXPECT_TRUE(channels.display_socket_data(chat.data(), (int)chat.size()));
  channels.clear_divert_channel();
  channels.flush_displays();
  pelk_channel_display* d = channels.display_of("gossip");
  ASSERT_NE(d, nullptr);
  const int fh = d->text_control()->font_height();
  // A height of 0 would make the remainder below divide by zero, and with 1 that check could not
  // fail.
  ASSERT_GT(fh, 1);
  // Every remainder of the height by the line height, the frame on and off.
  for (int frame_on = 1; frame_on >= 0; frame_on--) {
    d->set_frame_enabled(frame_on);
    // A run of fh heights in a row meets each remainder once: with fh = 13, heights 160 to 172
    // give 4 to 12 and then 0 to 3.
    for (int h = 160; h < 160 + fh; h++) {
      channels.set_area(0, 0, 600, h);
      const wxRect display = d->GetRect();
      const wxRect text = d->text_control()->GetRect();
      const int inset = frame_on ? 2 : 0;
      // Lines are painted upwards from the text control's bottom row; what
      // is left at its top must be a whole number of lines.
      EXPECT_EQ((text.height - 1) % fh, 0) << "height " << h << " frame " << frame_on;
      // GetBottom() is the last row inside the rectangle, hence the -1 on the display's height.
      // The text rectangle is measured from the display's own top, so display.y plays no part.
      EXPECT_EQ(text.GetBottom(), display.height - 1 - inset) << h;
      EXPECT_GE(text.y, inset) << h;
      // Less than one line may be wasted. With a display height of 160, inset 2 and fh 13, 156
      // rows are usable; 11 lines plus one row take 144, which is more than 143.
      EXPECT_GT(text.height, display.height - 2 * inset - fh) << h;
    }
  }
}
}  // namespace
