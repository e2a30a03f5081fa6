// The automap in the real main frame (in-process, no server): placement in
// each layout mode and in its own window, the automap toggle with its menu
// items, the map-size entries and shortcuts, the tags, and clearing when
// the connection ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include <string>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "input/input_window.h"
#include "input/key_logic.h"
#include "panels/automap_renderer.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "protocol/game_session.h"
#include "tests/e2e/frame_fixture.h"
#include "tests/gui_pump.h"
#include "tests/panels/automap_fixture.h"

namespace {

class AutomapFrameTest : public frame_test {
 protected:
  void SetUp() override {
    KxConfig& c = kx_config();
    c.set_current_layout(2);
    c.set_automap_display(1);
    c.set_automap_docked(1);
    c.set_automap_size(11);
    // Without the group display, the left column is the map's alone.
    c.set_group_status_display(0);
    c.set_status_bar(1);
    make_frame(wxPoint(0, 0));
    resize_client(900, 640);
    map_ = frame_->automap().display();
    ASSERT_NE(map_, nullptr);
  }
  wxWindow* main_display() { return frame_->FindWindow("main display"); }
  wxWindow* text_control() {
    return static_cast<pelk_ansi_display*>(main_display())->text_control();
  }
  void dispatch(const char* tag, const std::string& data) {
    frame_->session().process_tagged_data(tag, data.c_str(), int(data.size()));
  }

  pelk_automap_display* map_ = nullptr;
};

TEST_F(AutomapFrameTest, PlacedInEachLayoutModeAndInItsOwnWindow) {
  // The map column alone: no button rows right or below.
  kx_config().set_hint_button_enable(0);
  kx_config().set_direction_button_enable(0);
  kx_config().set_popup_display(0);
  kx_config().set_fkey_button_display(0);
  frame_->layout_windows();
  const wxSize size = map_->GetSize();
  EXPECT_EQ(size, wxSize(18 * 11 + 3 + 2, 18 * 11 + 3 + 23));
  const int h = kx_config().get_input_height();

  // Left bottom: the bottom-left corner, 2 pixels from the edges; the text
  // and the input line start right of it.
  EXPECT_EQ(map_->GetParent(), frame_);
  EXPECT_EQ(map_->GetRect(), wxRect(2, 640 - 2 - size.y, size.x, size.y));
  EXPECT_TRUE(map_->IsShown());
  EXPECT_EQ(main_display()->GetRect().x, size.x + 4);
  EXPECT_EQ(main_display()->GetRect().width, 900 - size.x - 4);
  EXPECT_EQ(frame_->input_window()->GetRect(),
            wxRect(size.x + 4, 640 - h - 21, 900 - size.x - 4, h));

  // Left top.
  kx_config().set_current_layout(1);
  EXPECT_EQ(map_->GetRect(), wxRect(2, 2, size.x, size.y));
  EXPECT_EQ(main_display()->GetRect().x, size.x + 4);

  // Embedded: an overlay of the scrollback, top right, 2 s from the edges;
  // hidden while there is no connection.
  kx_config().set_current_layout(0);
  EXPECT_EQ(map_->GetParent(), text_control());
  EXPECT_EQ(main_display()->GetRect().x, 0);
  const int w = text_control()->GetSize().x;
  EXPECT_EQ(map_->GetPosition(), wxPoint(w - size.x - 22, 22));
  EXPECT_FALSE(map_->IsShown());

  // Undocked: its own window, exactly its size; the scrollback takes the
  // whole width in every mode.
  menu(KX_MENU_DOCKED_MAP);
  EXPECT_EQ(kx_config().get_automap_docked(), 0);
  EXPECT_TRUE(frame_->GetMenuBar()->FindItem(KX_MENU_DOCKED_MAP)->IsCheck());
  EXPECT_FALSE(frame_->GetMenuBar()->IsChecked(KX_MENU_DOCKED_MAP));
  pelk_automap_frame* window = frame_->automap().frame();
  EXPECT_EQ(map_->GetParent(), window);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetClientSize(), size);
  EXPECT_EQ(map_->GetPosition(), wxPoint(0, 0));
  kx_config().set_current_layout(2);
  EXPECT_EQ(main_display()->GetRect().x, 0);
  EXPECT_EQ(map_->GetParent(), window);

  // And back.
  menu(KX_MENU_DOCKED_MAP);
  EXPECT_EQ(map_->GetParent(), frame_);
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(map_->GetRect().y, 640 - 2 - size.y);
}

TEST_F(AutomapFrameTest, ToggleCheckMarkSizeItemsAndShowing) {
  wxMenuBar* bar = frame_->GetMenuBar();
  EXPECT_TRUE(bar->IsChecked(KX_MENU_AUTOMAP));
  for (int id = KX_MENU_BIG_MAP; id <= KX_MENU_MAP_SMALLER; ++id)
    EXPECT_TRUE(bar->IsEnabled(id)) << id;
  menu(KX_MENU_AUTOMAP);
  EXPECT_EQ(kx_config().get_automap_display(), 0);
  EXPECT_FALSE(bar->IsChecked(KX_MENU_AUTOMAP));
  for (int id = KX_MENU_BIG_MAP; id <= KX_MENU_MAP_SMALLER; ++id)
    EXPECT_FALSE(bar->IsEnabled(id)) << id;
  EXPECT_FALSE(map_->IsShown());
  EXPECT_TRUE(frame_->session().status_report_pending());
  EXPECT_EQ(main_display()->GetRect().x, 0);  // the column is gone

  // Ctrl+M switches it back on.
  pelk_ctrl_shortcut toggle;
  toggle.action = CA_TOGGLE_AUTOMAP;
  frame_->input_host().run_shortcut(toggle);
  EXPECT_EQ(kx_config().get_automap_display(), 1);
  EXPECT_TRUE(bar->IsChecked(KX_MENU_AUTOMAP));
  EXPECT_TRUE(bar->IsEnabled(KX_MENU_BIG_MAP));
  EXPECT_TRUE(map_->IsShown());

  // "Docked Map" while the map is off switches it on first.
  frame_->automap().automap_toggle(0);
  menu(KX_MENU_DOCKED_MAP);
  EXPECT_EQ(kx_config().get_automap_display(), 1);
  EXPECT_EQ(kx_config().get_automap_docked(), 0);
  EXPECT_TRUE(frame_->automap().frame()->IsShown());

  // Closing the map window switches the map off.
  frame_->automap().frame()->Close();
  EXPECT_EQ(kx_config().get_automap_display(), 0);
  EXPECT_FALSE(bar->IsChecked(KX_MENU_AUTOMAP));
  EXPECT_FALSE(frame_->automap().frame()->IsShown());
  EXPECT_FALSE(map_->IsShown());
}

TEST_F(AutomapFrameTest, MapSizesFromTheMenuAndTheKeyboard) {
  const struct {
    int menu_id;
    int scale;
  } steps[] = {{KX_MENU_BIG_MAP, 15},    {KX_MENU_MAP_BIGGER, 17}, {KX_MENU_SMALL_MAP, 7},
               {KX_MENU_MAP_SMALLER, 5}, {KX_MENU_MAP_SMALLER, 5}, {KX_MENU_MEDIUM_MAP, 11}};
  for (const auto& step : steps) {
    menu(step.menu_id);
    EXPECT_EQ(map_->scale(), step.scale) << step.menu_id;
    EXPECT_EQ(kx_config().get_automap_size(), step.scale);
    const int v = 18 * step.scale + 3;
    EXPECT_EQ(map_->GetSize(), wxSize(v + 2, v + 23));
    // The layout follows the new size at once.
    EXPECT_EQ(map_->GetRect().y, 640 - 2 - (v + 23));
    EXPECT_EQ(main_display()->GetRect().x, v + 2 + 4);
  }
  pelk_ctrl_shortcut key;
  key.action = CA_MAP_BIGGER;
  frame_->input_host().run_shortcut(key);
  EXPECT_EQ(map_->scale(), 13);
  key.action = CA_MAP_SMALLER;
  frame_->input_host().run_shortcut(key);
  frame_->input_host().run_shortcut(key);
  EXPECT_EQ(map_->scale(), 9);
  // A stored size beyond what the map draws is brought back in range.
  frame_->settings().set_automap_size(400);
  EXPECT_EQ(map_->scale(), pelk_automap_core::max_scale);
  EXPECT_EQ(kx_config().get_automap_size(), pelk_automap_core::max_scale);
}

TEST_F(AutomapFrameTest, TagsReachTheMapAndAnEndedConnectionClearsIt) {
  pelk_automap_grid g;
  g.set_room(11, 11, 3, 0, 9);
  dispatch("map", encode_automap(g, 'C').text);
  const pelk_automap_core& core = map_->renderer()->core();
  EXPECT_EQ(core.grid().seed(11, 11), 9);
  EXPECT_EQ(core.offset_y(), -22);
  dispatch("walkfail", "1");  // ignored during the slide
  EXPECT_EQ(core.offset_x(), 0);
  dispatch("areaname", "Greenwood");
  EXPECT_EQ(map_->area_name(), "Greenwood");
  dispatch("combat", "");
  EXPECT_EQ(map_->combat(), 1);
  dispatch("ncombat", "");
  EXPECT_EQ(map_->combat(), 0);
  dispatch("combat", "");
  dispatch("dirs", "on AE");
  EXPECT_EQ(core.exits(), 4);

  // The server's display commands: off, then a flash that switches it on
  // first, with its menu items.
  dispatch("config", "automap disable");
  EXPECT_EQ(kx_config().get_automap_display(), 0);
  EXPECT_FALSE(map_->IsShown());
  EXPECT_FALSE(frame_->GetMenuBar()->IsEnabled(KX_MENU_SMALL_MAP));
  dispatch("config", "automap flash");
  EXPECT_EQ(kx_config().get_automap_display(), 1);
  EXPECT_TRUE(map_->IsShown());
  EXPECT_TRUE(frame_->GetMenuBar()->IsChecked(KX_MENU_AUTOMAP));
  EXPECT_TRUE(map_->flash().running());

  frame_->router().on_connection_ended_panels();
  frame_->router().on_connection_ended_cleanup();
  EXPECT_EQ(map_->combat(), 0);
  EXPECT_EQ(map_->area_name(), "");
  EXPECT_FALSE(core.grid().room_exists(11, 11));
  EXPECT_EQ(core.offset_y(), 0);
  EXPECT_EQ(core.exits(), 0);
  EXPECT_FALSE(core.animating());
}

}  // namespace
