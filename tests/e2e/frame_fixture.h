// Common ground of the tests that build the real main frame in-process
// under the test command's X server: a private settings folder per test
// program, a game server address where nothing listens (a closed loopback
// port, so nothing leaves the machine), and a frame made, resized, sent
// menu commands and destroyed as the running client does it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/wx.h>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "panels/font.h"
#include "panels/themes.h"
#include "protocol/game_session.h"

class frame_test : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char dir[] = "/tmp/vh-frame-XXXXXX";
    if (mkdtemp(dir)) setenv("APPDATA", dir, 1);
    setenv("VORNHOLD_GAME_SERVER", "127.0.0.1:1", 1);
    create_themes();
    if (!pelk_main_font) create_fonts(9);
    if (!kx_config().current()) kx_config().setup_default_config(nullptr);
  }
  void TearDown() override {
    if (pelk_main_frame) pelk_main_frame->Destroy();
    wxTheApp->ProcessIdle();
  }
  // A shown frame of the client's first size whose first tick does not
  // connect.
  void make_frame(const wxPoint& pos = wxDefaultPosition) {
    frame_ = new pelk_mw("Vornhold", pos, wxSize(984, 728));
    frame_->Show();
    frame_->session().set_auto_connect_done();
  }
  void resize_client(int w, int h) {
    frame_->SetClientSize(w, h);
    wxSizeEvent e(frame_->GetSize(), frame_->GetId());
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
  }
  void menu(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
  }

  pelk_mw* frame_ = nullptr;
};
