// The main frame's background and logo link: the background bitmap drawn
// by app/core/background from the current background theme, painted behind
// the panels, with the game's logo and web address in the corner the layout
// mode gives; a press on the logo opens the main web page.
#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>

#include <vector>

#include "app/core/background.h"

class wxMouseEvent;
class wxWindow;
class KxConfig;
class pelk_logfile_urls;

class pelk_background_logo {
 public:
  // frame: the window painted (its client size, its update region, the
  // panels over it).
  pelk_background_logo(wxWindow& frame, KxConfig& config, pelk_logfile_urls& links);

  // Redraws the background bitmap when the window outgrew it, a
  // background setting changed, or when forced.
  void rebuild(bool forced);
  // The frame's paint event: what the panels leave visible, then the logo.
  void paint();
  // The frame's mouse events (skipped on for the frame).
  void on_mouse(wxMouseEvent& event);

  const pelk_background& background() const { return background_; }
  // The logo link's rectangle, as the last paint placed it.
  wxRect logo_rect() const { return logo_rect_; }

 private:
  wxWindow& frame_;
  KxConfig& config_;
  pelk_logfile_urls& links_;
  pelk_background background_;
  // Scratch of the paint handler, kept to reuse its memory.
  std::vector<pelk_rect> background_covered_;
  std::vector<pelk_rect> background_parts_;
  wxRect logo_rect_;
  wxFont logo_font_;
  // A press over the logo opens the page once, however the mouse moves.
  bool logo_opened_this_press_ = false;
};
