/*
 * Turns toolkit events on the command input line into actions. A key press is translated to the
 * key rules' own codes, joined with a snapshot of host settings and cursor state, and judged by
 * decide_key_down; run_decision then carries out the answer on the control, the history or the
 * host. Pasting by shortcut, paste event or middle click ends in paste_text, which converts the
 * text before inserting it. Enter goes through submit_line, which sends the line to the host.
 * Password mode has no flag of its own here: it is the disabled state of the history, and the text
 * colour follows it.
 */
#include "input/line_edit.h"

#include <wx/wx.h>

#include "support/debug_log.h"
#include "support/strings.h"

// These handlers run before the native control's own handling. An event that a handler does not
// Skip() stops here, which is how shortcuts, pastes and wheel turns are kept from the control.
wxBEGIN_EVENT_TABLE(pelk_line_edit, wxTextCtrl)
  EVT_KEY_DOWN(pelk_line_edit::on_key_down)
  EVT_KEY_UP(pelk_line_edit::on_key_up)
  EVT_MOUSEWHEEL(pelk_line_edit::on_mouse_wheel)
  EVT_TEXT_PASTE(wxID_ANY, pelk_line_edit::on_paste)
  EVT_MIDDLE_DOWN(pelk_line_edit::on_middle_down)
wxEND_EVENT_TABLE()

int pelk_key_from_wx(int code) {
  // Both enums number the F-keys consecutively, so the offset carries over: WXK_F3 becomes PK_F1 +
  // 2.
  if (code >= WXK_F1 && code <= WXK_F12) return PK_F1 + (code - WXK_F1);
  switch (code) {
    case WXK_BACK: return PK_BACK;
    case WXK_TAB: return PK_TAB;
    case WXK_ESCAPE: return PK_ESCAPE;
    case WXK_RETURN: return PK_ENTER;
    case WXK_LEFT: return PK_LEFT;
    case WXK_RIGHT: return PK_RIGHT;
    case WXK_UP: return PK_UP;
    case WXK_DOWN: return PK_DOWN;
    case WXK_HOME: return PK_HOME;
    case WXK_END: return PK_END;
    case WXK_PAGEUP: return PK_PAGE_UP;
    case WXK_PAGEDOWN: return PK_PAGE_DOWN;
    case WXK_NUMPAD_HOME: return PK_KP_HOME;
    case WXK_NUMPAD_UP: return PK_KP_UP;
    case WXK_NUMPAD_PAGEUP: return PK_KP_PAGE_UP;
    case WXK_NUMPAD_LEFT: return PK_KP_LEFT;
    case WXK_NUMPAD_BEGIN: return PK_KP_BEGIN;
    // The keypad's middle key can arrive under either code, so both map to the same key.
    case WXK_CLEAR: return PK_KP_BEGIN;
    case WXK_NUMPAD_RIGHT: return PK_KP_RIGHT;
    case WXK_NUMPAD_END: return PK_KP_END;
    case WXK_NUMPAD_DOWN: return PK_KP_DOWN;
    case WXK_NUMPAD_PAGEDOWN: return PK_KP_PAGE_DOWN;
    case WXK_NUMPAD_ADD: return PK_KP_ADD;
    case WXK_NUMPAD_SUBTRACT: return PK_KP_SUBTRACT;
    case WXK_NUMPAD_ENTER: return PK_KP_ENTER;
    default: break;
  }
  // Letters fold to upper case, so shortcuts compare against one form: 'a' (97) becomes 97 - 97 +
  // 65 = 65. The bound leaves out 127, the toolkit's Delete key, which falls through to PK_OTHER.
  if (code > 32 && code < 127) {
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    return code;
  }
  if (code == ' ') return ' ';
  return PK_OTHER;
}

// host is kept as a plain pointer and not deleted here, so it must outlive the control.
pelk_line_edit::pelk_line_edit(wxWindow* parent, pelk_input_host* host, const wxString& name)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                 wxBORDER_NONE | wxTE_NOHIDESEL | wxTE_PROCESS_ENTER | wxTE_CENTRE | wxTE_MULTILINE,
                 wxDefaultValidator, name + " input window"),
      host_(host) {
  // apply_style puts font_ into the text attributes, so font_ has to be filled from the control
  // first.
  font_ = GetFont();
  apply_style(false);
}

std::string pelk_line_edit::program_text() const {
  // Keep the string alive: the UTF-8 buffer may point into it.
  const wxString value = GetValue();
  wxScopedCharBuffer utf8 = value.utf8_str();
  std::string out;
  to_program_text(utf8.data(), utf8.length(), out);
  // The limit counts bytes of the converted text, not characters on screen; what lies past 4999 is
  // neither stored nor sent by submit_line.
  if ((int)out.size() > max_line) out.resize(max_line);
  return out;
}

void pelk_line_edit::set_text_cursor_end(const std::string& text) {
  apply_style(false);
  // ChangeValue, unlike SetValue, sends no text-changed event.
  ChangeValue(wxString::FromUTF8(text.c_str()));
  SetInsertionPointEnd();
}

void pelk_line_edit::apply_style(bool password) {
  // Password style paints the text black on black; the history stays off
  // until echo returns.
  const wxColour fg = password ? *wxBLACK : wxColour(255, 255, 255);
  SetBackgroundColour(*wxBLACK);
  SetForegroundColour(fg);
  // The default style covers text typed from now on; the SetStyle call below recolours what is
  // already there. Both are needed, or a mode switch would leave old and new characters looking
  // different.
  SetDefaultStyle(wxTextAttr(fg, *wxBLACK, font_));
  if (GetLastPosition() > 0) SetStyle(0, GetLastPosition(), wxTextAttr(fg, *wxBLACK, font_));
}

void pelk_line_edit::set_password_mode() {
  // This flag is what is_password_mode() reads, so switching the history off also switches the
  // mode on.
  history_.set_disabled(true);
  apply_style(true);
}

void pelk_line_edit::set_normal_mode() {
  history_.set_disabled(false);
  apply_style(false);
}

void pelk_line_edit::set_input_font(const wxFont& font) {
  apply_style(is_password_mode());
  font_ = font;
  SetFont(font);
  // Applied again because the first call still used the old font_; this one puts the new font into
  // the existing text and the default style.
  apply_style(is_password_mode());
}

void pelk_line_edit::show_history() {
  std::string text = "\nRecent Command History:";
  history_.for_each_recent([&](int number, const std::string& line) {
    // Large enough for any int: a line feed, at most 11 characters of number, " - " and the
    // terminator make 16.
    char head[16];
    snprintf(head, sizeof head, "\n%2d - ", number);
    text += head;
    text += line;
  });
  text += "\n";
  host_->show_client_text(text.c_str());
}

void pelk_line_edit::submit_line() {
  // Read before the line is cleared below; the history and the host both get this copy.
  std::string text = program_text();
  if (submit_keeps_line(host_->input_connected(), host_->setting_cmd_pushthrough(),
                        is_password_mode())) {
    SelectAll();  // Enter repeats it, typing replaces it
  } else {
    Clear();
  }
  if (!text.empty()) history_store(text);
  host_->input_command(text.c_str(), 1);
  // Back to the normal look, except while echo is off: a second password
  // attempt must stay hidden too.
  if (!is_password_mode()) apply_style(false);
}

void pelk_line_edit::manual_clipboard_paste() {
  if (debug_level >= 2) debug_log("pelk_line_edit::manual_clipboard_paste()\n");
  std::string raw;
  // A failed read counts as an empty clipboard, and anything partly filled in is dropped.
  if (!host_->get_clipboard_text(&raw)) raw.clear();
  paste_text(raw);
}

void pelk_line_edit::primary_selection_paste() {
  std::string raw;
  if (!host_->get_primary_selection_text(&raw)) return;
  // At the cursor, whatever the line has selected: that selection may be
  // the very text being pasted.
  const long cursor = GetInsertionPoint();
  // Collapsing the selection makes paste_text take its insert branch instead of the replace
  // branch.
  SetSelection(cursor, cursor);
  paste_text(raw);
}

void pelk_line_edit::on_middle_down(wxMouseEvent& event) {
  // Not skipped: the control's own middle-click paste would take the text
  // unconverted.
  (void)event;
  // Since the event stops here, the control does not take the focus by itself on this click.
  SetFocus();
  primary_selection_paste();
}

void pelk_line_edit::paste_text(const std::string& raw) {
  std::string text;
  to_program_text(raw.data(), raw.size(), text);
  long from = 0, to = 0;
  GetSelection(&from, &to);
  wxString value = wxString::FromUTF8(text.c_str());
  if (from != to) {
    Replace(from, to, value);
  } else {
    WriteText(value);
  }
}

void pelk_line_edit::copy_or_break() {
  // With an empty line there is nothing to copy, so Ctrl+C acts on the main display instead: it
  // first drops a selection there, and only without one does it send the break.
  if (GetLastPosition() == 0) {
    Clear();
    if (host_->main_has_selection()) {
      host_->main_clear_selection();
    } else {
      pelk_ctrl_shortcut brk;
      brk.action = CA_BREAK;
      host_->run_shortcut(brk);
    }
    return;
  }
  long cursor = GetInsertionPoint();
  // The whole line is copied, whatever part is selected. Afterwards the selection collapses to the
  // old cursor, and the text stays for further editing.
  host_->set_clipboard_text(program_text());
  SetSelection(cursor, cursor);
  SetInsertionPoint(cursor);
}

void pelk_line_edit::on_key_down(wxKeyEvent& event) {
  pelk_key_event k;
  k.key = pelk_key_from_wx(event.GetKeyCode());
  k.ctrl = event.ControlDown();
  k.shift = event.ShiftDown();
  k.alt = event.AltDown();
  k.meta = event.MetaDown();

  pelk_key_context c;
  c.keypad_walking = host_->setting_keypad_walking();
  c.cmd_pushthrough = host_->setting_cmd_pushthrough();
  c.locking_scrollback = host_->setting_locking_scrollback();
  c.connected = host_->input_connected();
  c.password_mode = is_password_mode() != 0;
  c.main_following = host_->main_following();
  c.channel_following = host_->channel_following();
  c.cursor = GetInsertionPoint();
  c.length = GetLastPosition();
  long from = 0, to = 0;
  GetSelection(&from, &to);
  c.has_selection = from != to;
  // The length test keeps an empty line, whose selection is 0 to 0, from counting as fully
  // selected; a line of 5 with selection 0 to 5 does count.
  c.whole_text_selected = from == 0 && to == c.length && c.length > 0;

  // repeat_ lives in the control because auto-repeat can only be told by comparing one key press
  // with the one before.
  run_decision(decide_key_down(k, c, &repeat_), event);
}

void pelk_line_edit::run_decision(const pelk_key_decision& d, wxKeyEvent& event) {
  switch (d.kind) {
    case KD_DEFAULT:
      if (d.follow_main) host_->main_follow_output();
      // Only this case passes the key on to the control; after every other decision the key has
      // been used up.
      event.Skip();
      return;
    case KD_CONSUME: return;
    case KD_WALK:
      if (d.follow_main) host_->main_follow_output();
      host_->input_command(d.command, 1);
      return;
    case KD_CURSOR_TO_START:
      SetSelection(0, 0);
      SetInsertionPoint(0);
      return;
    case KD_PUSHTHROUGH_UP:
      SetInsertionPointEnd();
      history_up();  // the first step only reaches the command just sent
      history_up();
      return;
    case KD_CTRL:
      switch (d.shortcut.action) {
        case CA_COPY_OR_BREAK: copy_or_break(); return;
        case CA_BREAK:
        case CA_ABORT:
          Clear();
          host_->run_shortcut(d.shortcut);
          return;
        case CA_KILL_LINE: Clear(); return;
        case CA_FREEZE: host_->main_stop_following(); return;
        case CA_UNFREEZE:
          // One press releases one display: the main one first, the channel display only when the
          // main one already follows.
          if (!host_->main_following()) host_->main_follow_output();
          else if (!host_->channel_following()) host_->channel_follow_output();
          return;
        case CA_PASTE: manual_clipboard_paste(); return;
        default: host_->run_shortcut(d.shortcut); return;
      }
    case KD_SUBMIT:
      if (d.follow_main) host_->main_follow_output();
      submit_line();
      return;
    case KD_ESCAPE_FOLLOW_MAIN:
      // The host gets the first claim on Escape; when it takes the key, the display and the line
      // stay as they are. The other two Escape cases do the same.
      if (host_->take_escape()) return;
      host_->main_follow_output();
      return;
    case KD_ESCAPE_FOLLOW_CHANNEL:
      if (host_->take_escape()) return;
      host_->channel_follow_output();
      return;
    case KD_ESCAPE_CLEAR:
      if (host_->take_escape()) return;
      Clear();
      host_->main_clear_selection();
      host_->channel_clear_selection();
      return;
    case KD_HISTORY_UP: history_up(); return;
    case KD_HISTORY_DOWN: history_down(); return;
    case KD_PAGE_UP:
      host_->main_stop_following();
      host_->main_page_back();
      return;
    case KD_PAGE_DOWN:
      host_->main_stop_following();
      host_->main_page_forward();
      return;
    case KD_FKEY:
      host_->input_command(d.alias, 0);
      host_->main_follow_output();
      return;
  }
}

void pelk_line_edit::on_key_up(wxKeyEvent& event) {
  // Any key's release ends the held state, not just that of the key last pressed.
  repeat_.key_up();
  event.Skip();
}

void pelk_line_edit::on_mouse_wheel(wxMouseEvent& event) {
  // wheel_total_ persists between events, so a wheel that reports fractions of a notch adds them
  // up until one is complete. Each completed step moves the main display three lines.
  int step = wheel_notch_step(&wheel_total_, event.GetWheelRotation(), event.GetWheelDelta());
  if (step > 0) {
    host_->main_stop_following();
    host_->main_scroll_back_lines(3);
  } else if (step < 0) {
    host_->main_stop_following();
    host_->main_scroll_forward_lines(3);
  }
}

void pelk_line_edit::on_paste(wxClipboardTextEvent& event) {
  (void)event;  // not skipped: our own paste replaces the control's
  if (debug_level >= 2) debug_log("pelk_line_edit::pasteEvent()\n");
  manual_clipboard_paste();
}
