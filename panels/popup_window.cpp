/*
 * Builds the server's popup windows, pairs each with a toggle button and a menu entry, and keeps
 * their places. create_window parses a record, makes the window and then the button, links the two
 * by raw pointers in both directions, and files the pair in list_ under a key that indexes
 * buttons_. Clicks, menu entries, index shortcuts and the close box meet in the button's
 * toggle_state, which tells the server and shows or hides the window. Geometry passes through the
 * host's records, looked up by popup name. destroy_all saves that geometry first and cuts the
 * links before it destroys anything.
 */
#include "panels/popup_window.h"

#include <wx/display.h>
#include <wx/iconbndl.h>
#include <wx/wx.h>

#include <algorithm>

#include "display/ansi_display.h"
#include "panels/button_bars_core.h"
#include "panels/font.h"
#include "panels/images.h"
#include "support/debug_log.h"

namespace {

// Server bytes for the toolkit: printable ASCII kept, the rest shown as '.'.
wxString wx_text(const std::string& text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
  // A NUL inside the text has become '.' too, so c_str() cannot cut the string short, and
  // FromAscii gets 7-bit bytes.
  return wxString::FromAscii(out.c_str());
}

constexpr long popup_style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX |
                             wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT |
                             wxCLIP_CHILDREN;

}  // namespace

// ---- pelk_frame ----

pelk_frame::pelk_frame(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& position, const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style, "pelk frame " + title) {
  SetIcons(pelk_application_icons());
}

// ---- pelk_popup_button ----

pelk_popup_button::pelk_popup_button(wxWindow* parent, pelk_popup_manager& manager,
                                     const std::string& name)
    : pelk_button(parent, wxID_ANY), manager_(manager), name_(name) {
  set_toggle_mode(true);
  set_label(name.c_str());
  Bind(wxEVT_BUTTON, &pelk_popup_button::on_click, this);
}

// The window can outlive its button. Clearing its controller keeps on_close and the window's
// destructor from calling into a dead button.
pelk_popup_button::~pelk_popup_button() {
  if (target_) target_->set_controller(nullptr);
}

void pelk_popup_button::on_click(wxCommandEvent&) { toggle_state(); }

// Called from the window's destructor. A window that is not the current target leaves the link
// alone, so a late call cannot drop a newer target.
void pelk_popup_button::unlink_window(pelk_popup_window* window) {
  if (window != target_) {
    if (debug_level >= 2) debug_log("Error in pelk_popup_button::unlink_window(), bad target?\n");
    return;
  }
  target_ = nullptr;
}

// The window's visibility, not the button's state, decides the direction. Menu check, button state
// and server message change together in both branches, and each path hands the focus back.
void pelk_popup_button::toggle_state() {
  pelk_panel_host& host = manager_.host();
  pelk_popup_window* w = target_;
  if (!w) {
    if (debug_level >= 2) debug_log("Error in pelk_popup_button::toggle_state(), no target?\n");
    host.panel_return_focus();
    return;
  }
  if (w->IsShown()) {
    if (menu_id_) host.popup_menu_check(menu_id_, false);
    set_state(STATE_UP);
    host.panel_command(("kxlwindow close " + name_).c_str(), 0);
    w->Hide();
    host.panel_return_focus();
    return;
  }

  if (menu_id_) host.popup_menu_check(menu_id_, true);
  set_state(STATE_DOWN);
  host.panel_command(("kxlwindow open " + name_).c_str(), 0);
  // The command is server text: one that counts as a client command is dropped with a warning, but
  // the window still opens. The open message has gone out by now, so the server hears of the
  // window before its command.
  const std::string& command = w->command();
  if (pelk_is_client_command(command.c_str())) {
    if (debug_level >= 1)
      debug_log(
          "Warning in pelk_popup_button::toggle_state(), refusing client command '%s' from the server.\n",
          command.c_str());
  } else if (!command.empty()) {
    host.panel_command(command.c_str(), 0);
  }
  w->Show(true);

  const wxPoint at = w->place();
  const int width = w->GetSize().GetWidth();
  if (debug_level >= 2)
    debug_log("pelk_popup_button::toggle_state(), position %d, %d.\n", at.x, at.y);
  int dw = 0, dh = 0;
  pelk_popup_manager::display_size(GetParent(), &dw, &dh);
  const pelk_popup_position p = pelk_correct_popup_position(at.x, at.y, width, dw, dh);
  if (p.x_reset && debug_level >= 2)
    debug_log(
        "Warning in pelk_popup_button::toggle_state(), X value %d too near display edge %d, resetting.\n",
        at.x, dw);
  if (p.y_reset && debug_level >= 2)
    debug_log(
        "Warning in pelk_popup_button::toggle_state(), Y value %d too near display edge %d, resetting.\n",
        at.y, dh);
  // Move ends in DoSetSize, so the corrected position also becomes place_ and is what
  // save_positions records.
  if (p.x != at.x || p.y != at.y) w->Move(wxPoint(p.x, p.y), wxSIZE_ALLOW_MINUS_ONE);
  host.panel_return_focus();
}

// ---- pelk_popup_window ----

pelk_popup_window::pelk_popup_window(wxWindow* parent, const pelk_popup_definition& d,
                                     pelk_display_host& host)
    : pelk_frame(parent, wxID_ANY, wx_text(d.title), wxDefaultPosition, wxDefaultSize, popup_style),
      command_(d.command),
      columns_(d.columns),
      rows_(d.rows) {
  SetName("popup window " + wx_text(d.title));
  // A child of this frame, so the toolkit deletes it along with the window.
  display_ =
      new pelk_ansi_display(this, host, wxID_ANY, "popup window " + wx_text(d.title) + " display");
  if (pelk_main_font) display_->set_font(*pelk_main_font);
  display_->set_frame_enabled(0);
  display_->set_lock_disabled(1);
  if (display_->text()) display_->text()->set_top_anchored(1);
  if (d.noscroll) display_->set_scrollbar_shown(0);
  if (d.nowrap) display_->set_wrapping(0);
  // Bound after display_ is set, because on_size uses it without a null check.
  Bind(wxEVT_CLOSE_WINDOW, &pelk_popup_window::on_close, this);
  Bind(wxEVT_SIZE, &pelk_popup_window::on_size, this);
  Bind(wxEVT_MOVE, &pelk_popup_window::on_move, this);
  Bind(wxEVT_ICONIZE, &pelk_popup_window::on_iconize, this);
}

pelk_popup_window::~pelk_popup_window() {
  if (controller_) controller_->unlink_window(this);
}

// Returning false also tells the toolkit that this window asks for no further idle events.
bool pelk_popup_window::SendIdleEvents(wxIdleEvent& event) {
  if (!IsShown()) return false;
  return pelk_frame::SendIdleEvents(event);
}

bool pelk_popup_window::Show(bool show) {
  // A popup hidden while minimized is restored first, so that opening it shows a window and not an
  // icon.
  if (show && IsIconized()) Iconize(false);
  const bool changed = pelk_frame::Show(show);
  if (show) Move(place_, wxSIZE_ALLOW_MINUS_ONE);
  return changed;
}

// Catches moves made by the program, including those of a hidden window, which on_move ignores.
// Without wxSIZE_ALLOW_MINUS_ONE a -1 means "leave this coordinate", so a pure resize keeps
// place_; with the flag, a move to (-1, 30) stores exactly that.
void pelk_popup_window::DoSetSize(int x, int y, int width, int height, int flags) {
  const bool any = (flags & wxSIZE_ALLOW_MINUS_ONE) != 0;
  if (any || x != wxDefaultCoord) place_.x = x;
  if (any || y != wxDefaultCoord) place_.y = y;
  pelk_frame::DoSetSize(x, y, width, height, flags);
}

void pelk_popup_window::on_move(wxMoveEvent& event) {
  // Only a shown window has a position of its own; a hidden one keeps
  // where it is to go.
  if (IsShown()) place_ = GetPosition();
  event.Skip();
}

void pelk_popup_window::on_close(wxCloseEvent& event) {
  // A close that cannot be vetoed goes on to the toolkit's default handler, which destroys the
  // frame; the destructor then unlinks the button.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  event.Veto();
  if (controller_) {
    // toggle_state would open a hidden window, so a close request for one must not reach it.
    if (IsShown()) controller_->toggle_state();
    return;
  }
  if (debug_level >= 2) debug_log("Error in pelk_popup_window::close_handler(), no controller?\n");
  Hide();
}

// The display is kept at least 24 pixels high: a client area of 300 by 10 gives it 300 by 24, the
// excess being clipped. The event is not skipped, so the frame's default sizing of its child does
// not run as well.
void pelk_popup_window::on_size(wxSizeEvent&) {
  const wxSize client = GetClientSize();
  display_->set_dimensions(0, 0, std::max(1, client.GetWidth()), std::max(24, client.GetHeight()));
}

// Restoring a popup also restores a minimized main frame. Minimizing a popup leaves the main frame
// as it is.
void pelk_popup_window::on_iconize(wxIconizeEvent& event) {
  wxTopLevelWindow* main = wxDynamicCast(GetParent(), wxTopLevelWindow);
  if (!event.IsIconized() && main && main->IsIconized()) main->Iconize(false);
  event.Skip();
}

// ---- pelk_popup_manager ----

pelk_popup_manager::pelk_popup_manager(wxWindow* parent, pelk_panel_host& host,
                                       pelk_display_host& displays)
    : pelk_transparent_window(parent), host_(host), displays_(displays) {}

// Buttons and windows are children of the main frame and go with it.
pelk_popup_manager::~pelk_popup_manager() = default;

void pelk_popup_manager::display_size(wxWindow* near, int* width, int* height) {
  // Without a window, or with one that lies on no display, the first display is measured.
  const int index = near ? wxDisplay::GetFromWindow(near) : wxNOT_FOUND;
  const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
  *width = area.GetWidth() < 1 ? 640 : area.GetWidth();
  *height = area.GetHeight() < 1 ? 480 : area.GetHeight();
}

// Measures the widest glyph over the font's whole code range, so no line of that many columns is
// cut: 80 columns at 8 pixels ask for 640. Without a font both measures stay 1. Each side is
// clamped to the display afterwards.
void pelk_popup_manager::apply_default_size(pelk_popup_window* window, int columns, int rows) {
  int glyph_width = 1, line_height = 1;
  if (pelk_main_font) {
    for (int c = pelk_glyph_set::first_code; c <= pelk_glyph_set::last_code; c++)
      glyph_width = std::max(glyph_width, int(pelk_main_font->glyph_width((unsigned char)c)));
    int fw = 0;
    pelk_main_font->glyph_size('f', &fw, &line_height);
  }
  int w = 0, h = 0, dw = 0, dh = 0;
  pelk_popup_client_size(columns, rows, glyph_width, line_height, &w, &h);
  display_size(parent_, &dw, &dh);
  window->SetClientSize(pelk_clamp_popup_side(w, dw), pelk_clamp_popup_side(h, dh));
}

bool pelk_popup_manager::create_window(const char* payload) {
  pelk_popup_definition d;
  const pelk_popup_parse_result result = pelk_parse_popup_definition(payload, &d);
  if (result != PELK_POPUP_OK) {
    if (debug_level >= 2) debug_log("%s", pelk_popup_parse_error_text(result));
    return false;
  }
  // Checked before the limit, so a repeated record still returns true when the list is full. The
  // existing popup keeps its title, size and command.
  if (list_.find_name(d.name)) return true;
  if (list_.full()) {
    if (!refusal_logged_ && debug_level >= 1)
      debug_log(
          "Warning in pelk_popup_manager::create_window(), %zu popups already, refusing more.\n",
          list_.size());
    refusal_logged_ = true;
    return false;
  }

  auto* window = new pelk_popup_window(parent_, d, displays_);
  // The record brings the saved position and size for this name; the server's size in characters
  // replaces the stored defaults before it is written back.
  single_popup_window record = host_.popup_geometry(d.name);
  record.default_width = d.columns;
  record.default_height = d.rows;
  if (pelk_popup_saved_size_usable(record.width, record.height)) {
    int dw = 0, dh = 0;
    display_size(parent_, &dw, &dh);
    // Client sizes: a window manager's decorations are not the popup's.
    window->SetClientSize(pelk_clamp_popup_side(record.width, dw),
                          pelk_clamp_popup_side(record.height, dh));
  } else {
    apply_default_size(window, d.columns, d.rows);
  }
  window->Move(wxPoint(record.x, record.y), wxSIZE_ALLOW_MINUS_ONE);
  host_.store_popup_geometry(record);

  auto* button = new pelk_popup_button(parent_, *this, d.name);
  button->set_click_sound(click_sound_);
  button->set_target(window);
  window->set_controller(button);
  button->set_menu_id(host_.popup_menu_add(pelk_popup_menu_label(d.name)));
  buttons_.push_back(button);
  // The key is the button's 1-based index, so push_back must come first: the first popup gets key
  // 1 for buttons_[0]. The result can be ignored because a known name and a full list were both
  // ruled out above.
  list_.add(d.name, d.menuonly, button->menu_id(), int(buttons_.size()));
  if (d.menuonly) {
    button->Show(false);
  } else {
    button->Show(visible_ != 0);
    layout();
  }
  return true;
}

// Accepts null, so lookup results can be passed in directly, and checks the key's range before
// indexing.
pelk_popup_button* pelk_popup_manager::button_of(const pelk_popup_list::entry* e) const {
  if (!e || e->key < 1 || size_t(e->key) > buttons_.size()) return nullptr;
  return buttons_[size_t(e->key - 1)];
}

pelk_popup_button* pelk_popup_manager::find_button(const std::string& name) const {
  return button_of(list_.find_name(name));
}

pelk_ansi_display* pelk_popup_manager::find_display(const char* name) const {
  pelk_popup_button* b = button_of(list_.find_name(name ? name : ""));
  return b && b->target() ? b->target()->display() : nullptr;
}

void pelk_popup_manager::toggle_popup_by_index(int n) {
  if (pelk_popup_button* b = button_of(list_.at_index(n))) b->toggle_state();
}

bool pelk_popup_manager::toggle_popup_by_menu_id(int id) {
  pelk_popup_button* b = button_of(list_.find_menu_id(id));
  if (!b) return false;
  b->toggle_state();
  return true;
}

// Reads the record before changing it, so the default sizes stored by create_window survive.
void pelk_popup_manager::store_position(pelk_popup_button* b, int x, int y, int width, int height) {
  single_popup_window record = host_.popup_geometry(b->name());
  record.x = x;
  record.y = y;
  record.width = width;
  record.height = height;
  host_.store_popup_geometry(record);
}

void pelk_popup_manager::reset_positions() {
  for (const pelk_popup_list::entry* e : list_.in_order()) {
    pelk_popup_button* b = button_of(e);
    if (!b || !b->target()) continue;
    // For a hidden window this sets place_, and Show moves it there later.
    b->target()->Move(wxPoint(48, 48), wxSIZE_ALLOW_MINUS_ONE);
    apply_default_size(b->target(), b->target()->columns(), b->target()->rows());
    // A zero size is not usable as a saved one, so create_window would fall back to the server's
    // size. The next save_positions overwrites these zeros.
    store_position(b, 0, 0, 0, 0);
  }
}

void pelk_popup_manager::save_positions() {
  for (const pelk_popup_list::entry* e : list_.in_order()) {
    pelk_popup_button* b = button_of(e);
    if (!b || !b->target()) continue;
    // place() also holds for hidden windows, and the client size matches what create_window
    // restores with SetClientSize.
    const wxPoint at = b->target()->place();
    const wxSize size = b->target()->GetClientSize();
    store_position(b, at.x, at.y, size.GetWidth(), size.GetHeight());
  }
}

void pelk_popup_manager::destroy_all() {
  // Must come first: it needs the list, the buttons and their targets intact.
  save_positions();
  for (pelk_popup_button* b : buttons_) {
    if (pelk_popup_window* w = b->target()) {
      // Server text must stop going to the display before it goes.
      host_.popup_display_closing(w->display());
      // A frame's Destroy is deferred, while the button goes sooner. With the link left in place,
      // the window's destructor would call unlink_window on a deleted button.
      w->set_controller(nullptr);
      b->set_target(nullptr);
      w->Destroy();
    }
    b->Destroy();
  }
  // Cleared together with list_, whose keys are positions in this vector.
  buttons_.clear();
  list_.clear();
  refusal_logged_ = false;
  host_.popup_menu_reset();
}

void pelk_popup_manager::set_font(pelk_font& font) {
  for (pelk_popup_button* b : buttons_) {
    if (!b->target()) {
      if (debug_level >= 2) debug_log("Error in pelk_popup_button::change_font(), no target?\n");
      continue;
    }
    b->target()->display()->set_font(font);
  }
}

// Menu-only popups are left out, since their buttons stay hidden.
void pelk_popup_manager::flash_buttons() {
  for (const pelk_popup_list::entry* e : list_.bar())
    if (pelk_popup_button* b = button_of(e)) b->start_flash();
}

void pelk_popup_manager::set_click_sound(const pelk_click_sound& sound) {
  click_sound_ = sound;
  for (pelk_popup_button* b : buttons_) b->set_click_sound(sound);
}

void pelk_popup_manager::apply_visibility(bool shown) {
  for (const pelk_popup_list::entry* e : list_.bar())
    if (pelk_popup_button* b = button_of(e)) b->Show(shown);
}

// The bar runs newest first, so a new popup takes slot 0 and shifts the older ones; create_window
// therefore lays out again after adding a bar popup.
void pelk_popup_manager::layout() {
  int i = 0;
  for (const pelk_popup_list::entry* e : list_.bar()) {
    const pelk_rect r = pelk_popup_bar_rect(x_, y_, height_, i++);
    if (pelk_popup_button* b = button_of(e)) b->set_dimensions(r.x, r.y, r.width, r.height);
  }
}

void pelk_popup_manager::rebuild_buttons() {
  for (pelk_popup_button* b : buttons_) b->rebuild_images();
}
