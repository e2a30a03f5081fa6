// The main frame's background and logo link: painting what the panels leave
// visible, the logo in the layout mode's corner, and a press on it.
#include "app/background_logo.h"

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/wx.h>

#include <string>
#include <vector>

#include "app/core/web_pages.h"
#include "app/logfile_urls.h"
#include "config/kx_config.h"
#include "panels/embedded_window.h"
#include "panels/images.h"
#include "panels/themes.h"
#include "support/debug_log.h"
#include "support/platform.h"

namespace {

// Copies the given parts of the background in one fill; the whole bitmap
// when the device context has no cairo behind it.
void paint_parts(wxDC& dc, const pelk_bitmap& bg, const std::vector<pelk_rect>& parts) {
  if (parts.empty()) return;
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
  cairo_surface_t* surface =
      cr ? cairo_image_surface_create_for_data(
               reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bg.pixels())),
               CAIRO_FORMAT_RGB24, bg.GetWidth(), bg.GetHeight(), bg.GetWidth() * 4)
         : nullptr;
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    if (surface) cairo_surface_destroy(surface);
    if (!pelk_copy_to_dc(dc, bg, 0, 0) && debug_level >= 2)
      debug_log("Error in pelk_mw::repaint_handler() - unable to paint the background.\n");
    return;
  }
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  pelk_sharp_scaling(cr);
  for (const pelk_rect& r : parts) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace

pelk_background_logo::pelk_background_logo(wxWindow& frame, KxConfig& config,
                                           pelk_logfile_urls& links)
    : frame_(frame), config_(config), links_(links) {}

void pelk_background_logo::rebuild(bool forced) {
  const wxSize size = frame_.GetClientSize();
  const pelk_background_theme& theme = active_background_theme();
  const KxConfig& c = config_;
  background_.rebuild(size.GetWidth(), size.GetHeight(), c.get_theme_bg_setting(),
                      c.get_current_background_theme(), theme.colors, forced);
}

void pelk_background_logo::paint() {
  wxPaintDC dc(&frame_);
  const pelk_bitmap* bg = background_.bitmap();
  if (!bg) {
    if (debug_level >= 2) debug_log("Error in pelk_mw::repaint_handler() - no background image?\n");
    return;
  }
  // Only the damage the panels leave visible: each panel paints its own
  // rectangle, and its every repaint reaches this handler too, which on a
  // large screen would copy megabytes per tick for nothing.
  background_covered_.clear();
  for (const wxWindow* child : frame_.GetChildren()) {
    if (!child->IsShown() || !dynamic_cast<const pelk_embedded_window*>(child)) continue;
    const wxRect r = child->GetRect();
    background_covered_.push_back({r.x, r.y, r.width, r.height});
  }
  background_parts_.clear();
  for (wxRegionIterator it(frame_.GetUpdateRegion()); it; ++it) {
    const wxRect r = it.GetRect();
    pelk_uncovered_parts({r.x, r.y, r.width, r.height}, background_covered_, &background_parts_);
  }
  paint_parts(dc, *bg, background_parts_);

  // The logo over black (its transparent parts become black), the web
  // address under it.
  const pelk_bitmap& logo = pelk_logo_image();
  static pelk_bitmap logo_on_black;
  if (logo_on_black.GetWidth() != logo.GetWidth() ||
      logo_on_black.GetHeight() != logo.GetHeight()) {
    logo_on_black = pelk_bitmap(logo.GetWidth(), logo.GetHeight());
    logo_on_black.DrawBitmapNukeAlpha(logo, 0, 0);
  }
  if (!logo_font_.IsOk())
    logo_font_ = wxFont(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, true);
  const wxString address = wxString::FromUTF8(pelk_web_site_address().c_str());
  dc.SetFont(logo_font_);
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(address, &tw, &th);
  const int iw = logo.GetWidth(), ih = logo.GetHeight();
  const int lw = std::max(iw, int(tw));
  const int lh = ih + th - 5;
  const int half = lw / 2;
  const wxSize client = frame_.GetClientSize();
  const int W = client.GetWidth(), H = client.GetHeight();
  int ix, iy, tx, ty;
  switch (config_.get_current_layout()) {
    case 2:
      ix = half - iw / 2, iy = 0, tx = half - tw / 2, ty = ih - 5;
      logo_rect_ = wxRect(0, 0, lw, lh);
      break;
    case 1:
      ix = half - iw / 2, iy = H - ih - th + 10, tx = half - tw / 2, ty = H - th;
      logo_rect_ = wxRect(0, H - lh, lw, lh);
      break;
    default:
      ix = W - half - iw / 2, iy = H - ih - th + 10, tx = W - half - tw / 2, ty = H - th;
      logo_rect_ = wxRect(W - lw, H - lh, lw, lh);
      break;
  }
  pelk_copy_to_dc(dc, logo_on_black, ix, iy);
  dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
  dc.SetTextBackground(*wxBLACK);
  dc.SetTextForeground(*wxWHITE);
  dc.DrawText(address, tx, ty);
}

void pelk_background_logo::on_mouse(wxMouseEvent& event) {
  event.Skip();
  if (!event.LeftIsDown()) {
    logo_opened_this_press_ = false;
    return;
  }
  const wxPoint p = event.GetPosition();
  const wxRect& r = logo_rect_;
  const bool inside = p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
  // Once per press: dragging over the logo must not open a page for every
  // mouse event.
  if (!inside || logo_opened_this_press_) return;
  logo_opened_this_press_ = true;
  const pelk_web_page& page = pelk_main_web_page();
  links_.launch_web_page(pelk_web_page_url(page).c_str(), page.message);
}
