// The application object: start-up in its fixed order, then the toolkit's
// event loop runs the main frame until it is destroyed.
#pragma once

#include <wx/app.h>

class pelk_mw;

class pelk_gui_app : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  pelk_mw* main_frame() const { return frame_; }

 private:
  pelk_mw* frame_ = nullptr;
};

// Client area of the display holding the main frame, measured at start-up.
extern int pelk_screen_width;
extern int pelk_screen_height;
