/*
 * Mirrors the main display's text into a native text control and puts the panels into words for a
 * screen reader. Finished lines arrive from the line tap through line_shown() and gather in
 * reader_; tick() adds the unfinished line, then applies the collected change to the control in
 * one go. text_ doubles as the on/off state: the mode is on while the control exists. In a layout
 * pass fit_layout() must run before apply_layout(), since it computes the rectangle the other one
 * uses.
 */
#include "app/screen_reader.h"

#include <wx/textctrl.h>
#include <wx/wx.h>

#include <algorithm>

#include "app/automap_controller.h"
#include "app/core/layout.h"
#include "app/desktop_access.h"
#include "app/display_target.h"
#include "app/frame_host.h"
#include "app/status_panels.h"
#include "config/system_config.h"
#include "display/text_buffer.h"
#include "input/input_window.h"
#include "panels/group_display.h"
#include "panels/panel_words.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/strings.h"

pelk_screen_reader::pelk_screen_reader(wxFrame& frame, kx_system_config& system,
                                       pelk_frame_host& host, pelk_game_session& session,
                                       const pelk_frame_windows& windows,
                                       pelk_display_target& main_target, pelk_status_panels& status,
                                       pelk_automap_controller& automap)
    : frame_(frame),
      system_(system),
      host_(host),
      session_(session),
      windows_(windows),
      main_target_(main_target),
      status_(status),
      automap_(automap) {}

// The tap was given a pointer to this object, so the listener must be gone before the object is.
// main_target_ must still be alive here.
pelk_screen_reader::~pelk_screen_reader() { stop(); }

void pelk_screen_reader::start() {
  // The limit comes first, because switch_to() fills the control by it through prefill().
  reader_.set_line_limit(system_.screen_reader_lines());
  frame_.Bind(wxEVT_CHAR_HOOK, &pelk_screen_reader::on_char_hook, this);
  // The desktop is asked only when the setting is off, and its answer switches the mode on without
  // changing the stored setting.
  const bool desktop = !system_.screen_reader_mode() && pelk_desktop_screen_reader_enabled();
  if (desktop && debug_level >= 2)
    debug_log("Screen reader mode on: the desktop's screen reader is enabled.\n");
  switch_to(system_.screen_reader_mode() || desktop);
}

// May be called more than once: listening_ guards the removal. It leaves text_ in place, so
// enabled() stays true until switch_to(false) destroys the control.
void pelk_screen_reader::stop() {
  if (listening_ && main_target_.display())
    main_target_.display()->line_tap().remove_listener(this);
  listening_ = false;
}

void pelk_screen_reader::set_enabled(bool on) {
  system_.set_screen_reader_mode(on);
  // An unchanged state skips the relayout. The setting above is stored even so, which matters when
  // the desktop had switched the mode on.
  if (on != enabled()) {
    switch_to(on);
    host_.layout_windows();
    host_.refresh_frame();
  }
  // Set from the real state: if switch_to(true) could not add its listener the mode stayed off,
  // though the item was already checked.
  host_.set_menu_check(PELK_MENU_SCREEN_READER, enabled());
}

void pelk_screen_reader::switch_to(bool on) {
  host_.set_menu_check(PELK_MENU_SCREEN_READER, on);
  if (on == enabled()) return;
  if (!on) {
    stop();
    // The keyboard goes back to the input line before its window goes.
    if (wxWindow::FindFocus() == text_ && windows_.input) windows_.input->line_edit().SetFocus();
    text_->Destroy();
    text_ = nullptr;
    // The old rectangle belonged to the destroyed control; the next one has to wait for a new
    // fit_layout().
    area_set_ = false;
    carry_.clear();
    // With these forgotten, switching on again hands every non-empty panel text over anew, even
    // one that has not changed since.
    for (std::string& w : words_) w.clear();
    return;
  }
  pelk_ansi_display_core* display = main_target_.display();
  // Without a display, or when the tap refuses the listener, text_ stays null and the mode remains
  // off.
  if (!display || !display->line_tap().add_listener(this)) return;
  listening_ = true;
  reader_.clear();
  text_ = new wxTextCtrl(&frame_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL | wxBORDER_NONE,
                         wxDefaultValidator, "game text");
  text_->SetBackgroundColour(*wxBLACK);
  text_->SetForegroundColour(wxColour(192, 192, 192));
  pelk_set_accessible_text(text_, "Game text", "The game's text, newest at the end");
  if (display->text()) prefill(*display->text());
  // A full count makes the next tick() say the panels at once, not ten ticks later.
  words_tick_ = words_every_ticks;
  if (area_set_) apply_layout();
}

void pelk_screen_reader::prefill(const pelk_text_buffer& text) {
  // The last complete lines the scrollback already shows, found from the
  // end: a display line that ends in a newline ends a line of the game's.
  const int limit = reader_.line_limit();
  int first = text.last_line() + 1;
  for (int lines = 0; first > 0; first--) {
    const pelk_textctrl_line* before = text.line_at(first - 1);
    if (!before) break;
    if (before->hard_newline && lines++ == limit) break;
  }
  std::string line;
  for (int i = first; i <= text.last_line(); i++) {
    const pelk_textctrl_line* l = text.line_at(i);
    if (!l) break;
    // Cut as the tap cuts a line.
    text.for_each_piece(i, [&line](const char* bytes, int n, const pelk_color&) {
      // What the line may still take, never below zero. A full line takes no more bytes, and the
      // callback then returns false.
      const size_t room = pelk_line_assembler::max_line -
                          std::min(line.size(), size_t(pelk_line_assembler::max_line));
      line.append(bytes, std::min(room, static_cast<size_t>(n)));
      return room > 0;
    });
    // No newline means the game's line goes on in the next display line, or is the unfinished last
    // one, whose text is then left over for carry_.
    if (!l->hard_newline) continue;
    reader_.add_line(line.data(), static_cast<int>(line.size()));
    line.clear();
  }
  // The tap collects only from now on: the start of the unfinished last
  // line goes in front of what it gives next.
  carry_ = line;
}

void pelk_screen_reader::fit_layout(pelk_layout* layout) {
  // While the mode is off the main display keeps its whole rectangle.
  if (!text_) return;
  pelk_rect display;
  pelk_split_reader_area(layout->main, &display, &area_);
  layout->main = display;
  area_set_ = true;
}

void pelk_screen_reader::apply_layout() {
  if (!text_ || !area_set_) return;
  text_->SetSize(area_.x, area_.y, area_.width, area_.height);
  if (!text_->IsShown()) text_->Show();
}

void pelk_screen_reader::tick() {
  if (!text_) return;
  if (pelk_ansi_display_core* display = main_target_.display()) {
    const pelk_shown_line partial = display->line_tap().pending();
    if (carry_.empty()) {
      reader_.set_partial(partial.text, partial.length);
    } else {
      // Joined in a copy, because the line may still grow: carry_ has to stay until line_shown()
      // uses it up or display_cleared() drops it.
      std::string joined = carry_;
      joined.append(partial.text, static_cast<size_t>(partial.length));
      reader_.set_partial(joined.data(), static_cast<int>(joined.size()));
    }
  }
  // Runs even when there is no display, so lines gathered earlier still reach the control.
  apply_update(reader_.tick());
  // Five times a second is as often as anyone can hear a panel change.
  if (++words_tick_ >= words_every_ticks) {
    words_tick_ = 0;
    update_panel_words();
  }
}

void pelk_screen_reader::apply_update(const pelk_reader_update& u) {
  if (u.empty()) return;
  // Positions count characters. Where the player reads (the caret) stays
  // put unless it was at the end, where it follows the new text.
  const long caret = text_->GetInsertionPoint();
  const bool at_end = caret >= text_->GetLastPosition();
  long removed = 0;
  if (u.replace) {
    text_->ChangeValue(wxString::FromUTF8(u.text.data(), u.text.size()));
  } else {
    // The tail goes before the head, since keep_lines is looked up in the control as it stands
    // now; removing lines at the top first would shift that count.
    if (u.drop_tail) {
      const long from = text_->XYToPosition(0, u.keep_lines);
      if (from >= 0) text_->Remove(from, text_->GetLastPosition());
    }
    if (u.drop_lines > 0) {
      // XYToPosition gives -1 for a line that does not exist; the whole text is removed then.
      long to = text_->XYToPosition(0, u.drop_lines);
      if (to < 0) to = text_->GetLastPosition();
      text_->Remove(0, to);
      removed = to;
    }
    if (!u.text.empty()) text_->AppendText(wxString::FromUTF8(u.text.data(), u.text.size()));
  }
  // The caret moves back by what was removed at the top: 120 with 50 removed becomes 70, and 30
  // becomes 0 instead of -20. The upper bound covers a text that has become shorter than the
  // caret's place.
  if (at_end) text_->SetInsertionPointEnd();
  else text_->SetInsertionPoint(std::min(std::max(0L, caret - removed), text_->GetLastPosition()));
}

void pelk_screen_reader::update_panel_words() {
  auto set = [this](int slot, wxWindow* window, const char* name, const std::string& words) {
    if (!window) return;
    // Names from the server are any bytes; the accessibility bus carries
    // only UTF-8.
    std::string readable;
    pelk_append_readable(readable, words.data(), static_cast<int>(words.size()));
    // Compared after the conversion, in the form that was stored, so the accessible object is
    // touched only when its words differ.
    if (readable == words_[slot]) return;
    words_[slot] = std::move(readable);
    pelk_set_accessible_text(window, name, words_[slot].c_str());
  };
  if (pelk_status_display* v = status_.status_display())
    set(WORDS_VITALS, v, "Vitals", pelk_vitals_words(v->vitals()));
  if (pelk_group_display* g = status_.group_display())
    set(WORDS_GROUP, g, "Group", pelk_group_words(g->group()));
  if (pelk_status_bar* bar = status_.status_bar()) {
    set(WORDS_STATUS, bar, "Status bar", pelk_status_bar_words(bar->core()));
    if (pelk_sky_bar* sky = bar->sky_bar()) set(WORDS_SKY, sky, "Sky", pelk_sky_words(sky->sky()));
  }
  if (pelk_automap_display* map = automap_.display()) {
    const pelk_automap_core& core = map->renderer()->core();
    set(WORDS_MAP, map, "Map",
        pelk_automap_words(core.connected(), map->area_name().c_str(), map->combat() != 0,
                           core.exits()));
  }
}

// Points the snapshot at the panels that exist and leaves the rest of it as constructed. It does
// not use text_, so "//status" also answers while the mode is off.
std::string pelk_screen_reader::status_summary() const {
  pelk_panel_snapshot p;
  if (pelk_status_display* v = status_.status_display()) p.vitals = &v->vitals();
  if (pelk_group_display* g = status_.group_display()) p.group = &g->group();
  if (pelk_status_bar* bar = status_.status_bar()) {
    p.status = &bar->core();
    if (pelk_sky_bar* sky = bar->sky_bar()) p.sky = &sky->sky();
  }
  if (pelk_automap_display* map = automap_.display()) {
    p.connected = map->renderer()->core().connected();
    p.area = map->area_name().c_str();
    p.combat = map->combat() != 0;
    p.exits = map->renderer()->core().exits();
  }
  return pelk_status_summary(p);
}

void pelk_screen_reader::line_shown(const pelk_shown_line& line) {
  if (carry_.empty()) {
    reader_.add_line(line.text, line.length);
    return;
  }
  // Completes the line that was unfinished when the mode began: with "You see a " carried and
  // "dragon." from the tap, the reader gets "You see a dragon." Later lines then take the short
  // way above.
  carry_.append(line.text, static_cast<size_t>(line.length));
  reader_.add_line(carry_.data(), static_cast<int>(carry_.size()));
  carry_.clear();
}

void pelk_screen_reader::display_cleared() {
  // The carried start belongs to a line that was just cleared; if kept, it would be put in front
  // of the next new line.
  carry_.clear();
  reader_.clear();
}

void pelk_screen_reader::message(const char* text) {
  session_.start_client_message();
  session_.show_text(text);
  main_target_.refresh();
}

int pelk_screen_reader::run_command(const char* text) {
  if (is_abbrev(text, "//status", 5)) {
    std::string summary = status_summary();
    // back() needs a non-empty string, hence the test before it.
    if (!summary.empty() && summary.back() == '\n') summary.pop_back();
    message(summary.c_str());
    return 1;
  }
  if (!is_abbrev(text, "//screenreader", 5)) return 0;
  const char* arg = next_arg(text);
  if (arg && word_equals(arg, "on")) set_enabled(true);
  else if (arg && word_equals(arg, "off")) set_enabled(false);
  else {
    message(enabled() ? "Screen reader mode is on. Use //screenreader off to end it."
                      : "Screen reader mode is off. Use //screenreader on to start it.");
    return 1;
  }
  // The real state picks the text, not the argument, so a switch that did not succeed is reported
  // as off.
  message(enabled() ? "Screen reader mode is on: the game text is also in the text box below the "
                      "scrollback (Ctrl+Shift+T reaches it, Escape goes back)."
                    : "Screen reader mode is off.");
  return 1;
}

// Sees a key before the focused window does. A key handled here is not skipped and goes no
// further; the others must reach Skip(), or they would never arrive at the window they were typed
// in.
void pelk_screen_reader::on_char_hook(wxKeyEvent& event) {
  if (text_ && event.ControlDown() && event.ShiftDown() && !event.AltDown() &&
      event.GetKeyCode() == 'T') {
    // Ctrl+Shift+T: between the input line and the game text.
    if (wxWindow::FindFocus() == text_ && windows_.input) windows_.input->line_edit().SetFocus();
    else text_->SetFocus();
    return;
  }
  // Escape is taken only while the game text has the focus. Elsewhere it passes on, since it has
  // another use on the input line: stopping a reconnect wait.
  if (text_ && event.GetKeyCode() == WXK_ESCAPE && wxWindow::FindFocus() == text_ &&
      windows_.input) {
    windows_.input->line_edit().SetFocus();
    return;
  }
  event.Skip();
}
