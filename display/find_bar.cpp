/*
 * Runs an incremental search over one display's text and shows the result in a strip of controls.
 * The open method binds the bar to a display and creates the search; typing or the case box starts
 * the query over, and the timer keeps calling run, which steps the search in short bursts and lets
 * update show what changed. display_ and search_ are set and cleared together. The text control is
 * handed a plain pointer to the search, so it has to be given null before the search is freed
 * while the text lives on.
 */
#include "display/find_bar.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <chrono>

#include "display/ansi_display_core.h"
#include "display/text_search.h"

pelk_find_bar::pelk_find_bar(wxWindow* parent, pelk_find_bar_host& host, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
              name),
      host_(host),
      timer_(this) {
  // Starting hidden makes the first open take the branch that asks for layout and starts the
  // query.
  Hide();
  SetBackgroundColour(wxColour(48, 48, 48));
  auto* label = new wxStaticText(this, wxID_ANY, "Find:");
  label->SetForegroundColour(*wxWHITE);
  field_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name + " field");
  field_->SetMaxLength(pelk_search_pattern::max_length);
  older_ = new wxButton(this, wxID_ANY, "Older");
  newer_ = new wxButton(this, wxID_ANY, "Newer");
  // The fixed width and wxST_NO_AUTORESIZE keep the row from shifting as the counter text changes
  // length.
  counter_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(120, -1),
                              wxST_NO_AUTORESIZE, name + " counter");
  counter_->SetForegroundColour(*wxWHITE);
  case_ = new wxCheckBox(this, wxID_ANY, "Match case");
  case_->SetForegroundColour(*wxWHITE);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const int gap = 4;
  row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
  row->Add(field_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  row->Add(older_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  row->Add(newer_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  row->Add(counter_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
  row->Add(case_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
  SetSizer(row);

  field_->Bind(wxEVT_TEXT, &pelk_find_bar::on_text, this);
  // The hook sees a key before the focused control does, so Enter, Escape and the arrows work from
  // the field, the buttons and the box alike.
  Bind(wxEVT_CHAR_HOOK, &pelk_find_bar::on_key, this);
  older_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    show_older();
    field_->SetFocus();
  });
  newer_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    show_newer();
    field_->SetFocus();
  });
  case_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    restart();
    field_->SetFocus();
  });
  Bind(wxEVT_TIMER, &pelk_find_bar::on_timer, this);
}

pelk_find_bar::~pelk_find_bar() {
  // The host may be going too: only the display is let go of.
  timer_.Stop();
  // search_ dies with the bar, so the text control must lose its pointer first.
  if (display_ && display_->text()) display_->text()->set_search(nullptr);
  if (display_window_)
    display_window_->Unbind(wxEVT_DESTROY, &pelk_find_bar::on_target_destroyed, this);
}

// At least 24: a sizer minimum of 31 gives 31, while 18 or no sizer gives 24.
int pelk_find_bar::bar_height() const {
  const int h = GetSizer() ? GetSizer()->GetMinSize().GetHeight() : 0;
  return h > 24 ? h : 24;
}

void pelk_find_bar::open(pelk_ansi_display_core* display) {
  if (!display || !display->text()) return;
  if (display != display_) {
    // Hides a bar that was showing for another display, so the block below shows it again and
    // restarts the query on the new text.
    forget(display_);
    display_ = display;
    // Null when the display is not a window itself; then no destroy event is watched and the owner
    // has to call forget.
    display_window_ = dynamic_cast<wxWindow*>(display);
    if (display_window_)
      display_window_->Bind(wxEVT_DESTROY, &pelk_find_bar::on_target_destroyed, this);
    search_ = std::make_unique<pelk_text_search>(*display->text());
    display->text()->set_search(search_.get());
  }
  // Opening again on the same display while shown keeps the query and the current match, and only
  // refocuses the field.
  if (!IsShown()) {
    Show();
    host_.find_bar_layout();
    Layout();
    restart();
  }
  timer_.Start(tick_ms);
  field_->SetFocus();
  field_->SelectAll();
}

void pelk_find_bar::close() {
  timer_.Stop();
  if (display_) {
    // forget clears display_, so a copy is kept for follow_output. It also hides the bar, which
    // keeps the layout call below from running twice.
    pelk_ansi_display_core* display = display_;
    forget(display_);
    display->follow_output();
  }
  if (IsShown()) {
    Hide();
    host_.find_bar_layout();
  }
  host_.find_bar_closed();
}

// Does nothing for a display other than the current one. Unlike close, it leaves the scroll
// position alone and does not tell the host that the bar closed.
void pelk_find_bar::forget(pelk_ansi_display_core* display) {
  if (!display || display != display_) return;
  if (display_->text()) {
    display_->text()->set_search(nullptr);
    display_->text()->request_repaint();
  }
  if (display_window_)
    display_window_->Unbind(wxEVT_DESTROY, &pelk_find_bar::on_target_destroyed, this);
  display_window_ = nullptr;
  display_ = nullptr;
  search_.reset();
  shown_move_ = -1;
  counter_->SetLabel(wxEmptyString);
  if (IsShown()) {
    timer_.Stop();
    Hide();
    host_.find_bar_layout();
  }
}

void pelk_find_bar::show_older() {
  if (!search_) return;
  search_->older();
  run();
}

void pelk_find_bar::show_newer() {
  if (!search_) return;
  search_->newer();
  run();
}

void pelk_find_bar::restart() {
  if (!search_) return;
  search_->set_query(std::string(field_->GetValue().ToUTF8()), case_->GetValue());
  shown_move_ = -1;
  run();
}

// Takes at least one step, and checks the clock only between steps, so a burst can overrun by one
// step. With 4 ms bursts on a 20 ms tick, a long scan takes roughly a fifth of the time.
void pelk_find_bar::run() {
  if (!search_) return;
  const auto start = std::chrono::steady_clock::now();
  const auto burst = std::chrono::milliseconds(burst_ms);
  while (search_->step(step_bytes) && std::chrono::steady_clock::now() - start < burst) {
  }
  update();
}

void pelk_find_bar::update() {
  if (!search_ || !display_) return;
  bool changed = false;
  // Scrolls only when the move count changed. Otherwise each tick would pull the view back to the
  // match after the user scrolled away.
  if (search_->moves() != shown_move_) {
    shown_move_ = search_->moves();
    changed = true;
    if (search_->has_current()) {
      const int line = display_->text()->position_of(search_->current().start).line;
      if (line >= 0) display_->show_line(line);
    }
  }
  const wxString text = wxString::FromUTF8(search_->counter_text().c_str());
  if (text != counter_->GetLabel()) {
    counter_->SetLabel(text);
    changed = true;
  }
  // The timer comes here up to 50 times a second, so an unchanged result must not cause a repaint.
  if (changed) display_->text()->request_repaint();
}

void pelk_find_bar::on_text(wxCommandEvent&) { restart(); }

// Keys handled here are consumed; the rest are skipped so that the field still receives ordinary
// typing.
void pelk_find_bar::on_key(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE: close(); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (event.ShiftDown()) show_newer();
      else show_older();
      return;
    case WXK_DOWN: show_older(); return;
    case WXK_UP: show_newer(); return;
    default: break;
  }
  if (event.ControlDown() && (event.GetKeyCode() == 'F' || event.GetKeyCode() == 'f')) {
    field_->SetFocus();
    field_->SelectAll();
    return;
  }
  event.Skip();
}

void pelk_find_bar::on_timer(wxTimerEvent&) { run(); }

void pelk_find_bar::on_target_destroyed(wxWindowDestroyEvent& event) {
  // Destroy events of the display's children come this way too.
  event.Skip();
  if (event.GetEventObject() != display_window_) return;
  // The window is already being torn down, so its text is not touched and nothing is unbound,
  // unlike in forget.
  display_window_ = nullptr;
  display_ = nullptr;
  search_.reset();
  timer_.Stop();
  if (IsShown()) {
    Hide();
    host_.find_bar_layout();
  }
}
