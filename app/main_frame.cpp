// Construction, the three timers, the main tick, shutdown, the close event
// and the focus rule of the main frame.
#include "app/main_frame.h"

#include <unistd.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstring>

#include "app/dialogs.h"
#include "app/main_display.h"
#include "app/system_config_seam.h"
#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "audio/soundpack.h"
#include "config/kx_config.h"
#include "config/system_config.h"
#include "display/ansi_palette.h"
#include "input/input_window.h"
#include "panels/buttons.h"
#include "panels/automap_renderer.h"
#include "panels/embedded_window.h"
#include "panels/button_bars.h"
#include "panels/channel_window.h"
#include "panels/font.h"
#include "panels/popup_window.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"
#include "support/platform.h"
#include "support/strings.h"

pelk_mw* pelk_main_frame = nullptr;
int pelk_mw_constructed = 0;
int pelk_focus_pending = 0;
int pelk_url_pending = 0;
char pelk_pending_url[1024] = {0};

wxBEGIN_EVENT_TABLE(pelk_mw, pelk_frame)
  EVT_TIMER(PELK_TIMER_MAIN, pelk_mw::on_timer)
  EVT_TIMER(PELK_TIMER_PING, pelk_mw::on_timer)
  EVT_TIMER(PELK_TIMER_SAVE, pelk_mw::on_timer)
  EVT_SIZE(pelk_mw::on_resize)
  EVT_CLOSE(pelk_mw::on_close)
  EVT_SET_FOCUS(pelk_mw::on_set_focus)
  EVT_ACTIVATE(pelk_mw::on_activate)
  EVT_IDLE(pelk_mw::on_idle)
  EVT_MENU(wxID_ANY, pelk_mw::on_menu)
  EVT_PAINT(pelk_mw::on_paint)
  EVT_ERASE_BACKGROUND(pelk_mw::on_erase_background)
  EVT_MOUSE_EVENTS(pelk_mw::on_mouse)
wxEND_EVENT_TABLE()

pelk_mw::pelk_mw(const wxString& title, const wxPoint& position, const wxSize& size)
    : pelk_frame(nullptr, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE),
      main_timer_(this, PELK_TIMER_MAIN),
      ping_timer_(this, PELK_TIMER_PING),
      save_timer_(this, PELK_TIMER_SAVE) {
  // 1. Frame, process-wide pointer, timers (members above), sizes.
  pelk_main_frame = this;
  last_width_ = -1;
  last_height_ = -1;
  kx_config().set_listener(this);

  // 2. Panels: input line, then the main display (the first text target).
  input_ = new pelk_input_window(this, this, "main input window");
  pelk_ansi_display_core* core = nullptr;
  main_window_ = create_main_display(this, &core);
  main_target_.attach(core);
  main_target_.set_transcript(getenv("VORNHOLD_TRANSCRIPT"));
  session_ = std::make_unique<pelk_game_session>(*this, &link_);
  // The server may hand out the client identifier.
  session_->dispatcher().register_tag("uuid", [](const char*, const char* data, int) {
    kx_system().set_uuid(data);
  });
  // Sound effects named by the server (and by "//soundtest"), while the
  // player has sounds enabled.
  session_->dispatcher().register_tag("sound", [](const char*, const char* data, int) {
    if (kx_config().get_system_audio()) parse_audio_tag(data);
  });
  // Direction buttons, hint buttons, function keys, popups and the channel
  // window. The popup manager adds to the "&Popups" menu only when the
  // server creates a window, so the menu bar can come after it.
  create_button_panels();
  // Group display, vitals display and status bar.
  create_status_panels();
  // The automap's own window, then the map (the main display's overlay).
  create_automap();

  // The five confirmation dialogs, hidden until a flow shows one.
  dialogs_[PELK_DIALOG_NEWBIE_QUIT] = new pelk_newbie_quit_dialog(this, *this);
  dialogs_[PELK_DIALOG_SAVE_QUIT] = new pelk_save_quit_dialog(this, *this);
  dialogs_[PELK_DIALOG_PGM_EXIT] = new pelk_pgm_exit_dialog(this, *this);
  dialogs_[PELK_DIALOG_NEWBIE_DISCONNECT] = new pelk_newbie_disconnect_dialog(this, *this);
  dialogs_[PELK_DIALOG_DISCONNECT] = new pelk_disconnect_dialog(this, *this);

  // 3. Menus with their check marks.
  build_menus();
  sync_check_marks();

  // 4. Colours, fonts, focus.
  SetBackgroundColour(*wxBLACK);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  select_palette_from_setting();
  // The current record's fonts (the listener was silent while the system
  // configuration loaded), then the text font to the display and input.
  kx_config().apply_font();
  apply_text_font();
  input_->line_edit().SetFocus();

  // 5. Placement, then the layout (which draws the first background).
  place_automap();
  place_group_display();
  show_automap();
  enable_map_menus();
  layout_windows();
  Refresh(false);

  // 6. Constructed; the timers start in the order main, ping, save.
  pelk_mw_constructed = 1;
  main_timer_.Start(main_tick_ms);
  ping_timer_.Start(ping_interval_ms);
  save_timer_.Start(save_interval_ms);

  // 7. Audio output; without a usable sound card "Enable Sounds" is
  // switched off (and saved so) and the client goes on silently.
  if (kx_config().get_system_audio() && !start_audio()) {
    if (debug_level >= 2)
      debug_log("Warning in pelk_mw::delayed_initialization() - unable to open audio path.  "
                "Disabling in config.\n");
    kx_config().load_system_audio(0);
    set_menu_check(KX_MENU_ENABLE_SOUNDS, false);
  }
}

pelk_mw::~pelk_mw() {
  stop_timers();
  destroy_automap();
  // The shutdown tick stops audio; a frame closed another way does it here.
  if (audio_enabled()) ::stop_audio();
  kx_config().set_listener(nullptr);
  // The session closes the connection; the display goes with the frame.
  main_target_.attach(nullptr);
  popup_target_.attach(nullptr);
  session_.reset();
  // The button groups' buttons are children of the frame and go with it.
  delete direction_buttons_;
  delete hint_buttons_;
  delete fkey_manager_;
  delete popup_manager_;
  delete channel_window_;
  pelk_mw_constructed = 0;
  if (pelk_main_frame == this) pelk_main_frame = nullptr;
}

int pelk_mw::login_state() const { return session_ ? session_->login_state() : 0; }

void pelk_mw::process_command_line(const char* text, int echo) {
  if (session_) session_->process_command_line(text, echo);
}

int pelk_mw::start_audio() { return ::start_audio(); }

void pelk_mw::stop_audio() { ::stop_audio(); }

// --- timers --------------------------------------------------------------------

void pelk_mw::on_timer(wxTimerEvent& event) {
  switch (event.GetId()) {
    case PELK_TIMER_MAIN: main_tick(); break;
    case PELK_TIMER_PING: ping_tick(); break;
    case PELK_TIMER_SAVE: save_tick(); break;
    default: break;
  }
}

void pelk_mw::main_tick() {
  // 1.
  if (!pelk_mw_constructed) {
    if (debug_level >= 2) debug_log("pelk_mw::OnTimer() - constructor not finished?\n");
    return;
  }
  // 2.
  if (pelk_focus_pending) {
    input_->line_edit().SetFocus();
    pelk_focus_pending = 0;
  }
  // 3. Connect on the first tick; afterwards read, parse, write.
  session_->socket_handler();
  // 4.
  animate_windows(main_tick_ms);
  // 5.
  if (session_->status_report_due()) session_->send_status_report();
  // 6.
  if (deferred_pending_) {
    session_->start_client_message();
    session_->show_text(deferred_text_.c_str());
    main_target_.refresh();
    deferred_pending_ = false;
    deferred_text_.clear();
  }
  // 7.
  if (pelk_url_pending) {
    pelk_url_pending = 0;
    if (!pelk_http_fork(pelk_pending_url)) browser_failed(pelk_pending_url);
  }
  report_failed_openers();
  // 8.
  if (exit_countdown_ > 0) {
    exit_countdown_--;
    if (exit_countdown_ == 0) {
      if (debug_level >= 2) debug_log("pelk_mw::shutdown - exit forced.\n");
      _exit(0);
    }
  }
  // 9.
  if (exit_countdown_ == 1) {
    if (debug_level >= 2) debug_log("pelk_mw::shutdown - requested exit\n");
    stop_audio();
    save_for_exit();
    // A saturated event loop would never get to destroy the frame; with the
    // timers stopped it does, and the event loop ends with the last window.
    stop_timers();
    pelk_arm_forced_exit();
    Destroy();
  }
}

// Between ticks, while the server keeps sending, the connection is read
// whenever the event loop has nothing else to do (paints come first), so a
// fast stream is not held to what the socket buffers between two ticks.
void pelk_mw::on_idle(wxIdleEvent& event) {
  if (!pelk_mw_constructed || !session_ || exit_countdown_ > 0) return;
  if (!session_->auto_connect_done() || !session_->is_connected()) return;
  const uint64_t before = link_.bytes_read();
  session_->socket_handler();
  if (link_.bytes_read() != before) event.RequestMore();
}

void pelk_mw::ping_tick() {
  if (!pelk_mw_constructed || !session_) return;
  session_->send_ping();
}

void pelk_mw::save_tick() {
  if (!pelk_mw_constructed) return;
  if (popup_manager_) popup_manager_->save_positions();
  pelk_save_system_config();
}

void pelk_mw::stop_timers() {
  main_timer_.Stop();
  ping_timer_.Stop();
  save_timer_.Stop();
}

void pelk_mw::save_for_exit() {
  if (popup_manager_) popup_manager_->save_positions();
  pelk_save_system_config();
}

// --- shutdown ---------------------------------------------------------------------

void pelk_mw::system_shutdown_handler() {
  if (debug_level >= 2) debug_log("pelk_mw system_shutdown_handler.\n");
  exit_countdown_ = exit_countdown_ticks;
}

void pelk_mw::verify_program_exit() {
  if (debug_level >= 2) debug_log("pelk_mw::verify_program_exit()\n");
  const bool connected = input_connected();
  const int state = login_state();
  if (connected && state == pelk_game_session::LOGIN_CREATING) {
    if (debug_level >= 2)
      debug_log("pelk_mw::verify_program_exit() - raising dialog for newbie create mode\n");
    show_dialog(dialogs_[PELK_DIALOG_NEWBIE_QUIT]);
    return;
  }
  if (connected && state == pelk_game_session::LOGIN_PLAYING) {
    process_command_line("quit -check", 0);
    show_dialog(dialogs_[PELK_DIALOG_PGM_EXIT]);
    return;
  }
  system_shutdown_handler();
}

void pelk_mw::verify_disconnect() {
  if (debug_level >= 2) debug_log("pelk_mw::verify_disconnect\n");
  if (!input_connected()) return;
  show_dialog(dialogs_[login_state() == pelk_game_session::LOGIN_CREATING ? PELK_DIALOG_NEWBIE_DISCONNECT
                                                                           : PELK_DIALOG_DISCONNECT]);
}

void pelk_mw::menu_file_save_and_quit() {
  if (debug_level >= 2) debug_log("pelk_mw::menu_file_save_and_quit()\n");
  const bool connected = input_connected();
  if (connected && login_state() == pelk_game_session::LOGIN_CREATING) {
    show_dialog(dialogs_[PELK_DIALOG_NEWBIE_QUIT]);
  } else if (connected && login_state() == pelk_game_session::LOGIN_PLAYING) {
    show_dialog(dialogs_[PELK_DIALOG_SAVE_QUIT]);
  } else {
    system_shutdown_handler();
  }
}

void pelk_mw::show_dialog(pelk_confirm_dialog* dialog) { pelk_show_dialog(this, dialog); }

void pelk_mw::on_close(wxCloseEvent& event) {
  if (exit_countdown_ != 1 && event.CanVeto()) {
    event.Veto();
    verify_program_exit();
    return;
  }
  // The orderly close, or one that cannot be refused (system logoff).
  stop_timers();
  save_for_exit();
  Destroy();
}

// --- deferred work ------------------------------------------------------------------

void pelk_mw::open_url(const char* url) {
  if (!url) return;
  safe_strcpy(pelk_pending_url, url, sizeof pelk_pending_url);
  pelk_url_pending = 1;
  if (debug_level >= 2) debug_log("open_url() - '%s'.\n", pelk_pending_url);
}

void pelk_mw::deferred_print(const char* text) {
  deferred_text_.append(text);
  deferred_pending_ = true;
}

// --- focus --------------------------------------------------------------------------

void pelk_mw::on_set_focus(wxFocusEvent& event) {
  (void)event;
  if (input_) input_->line_edit().SetFocus();
}

void pelk_mw::on_activate(wxActivateEvent& event) {
  if (event.GetActive() && input_ && pelk_mw_constructed) input_->line_edit().SetFocus();
  event.Skip();
}

int pelk_mw::transfer_focus_main(wxWindow* window) {
  if (!window) {
    if (debug_level >= 2) debug_log("Error in transfer_focus_main() - null w?\n");
    return 0;
  }
  wxWindow* parent = window->GetParent();
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (w == this) {
      input_->line_edit().SetFocus();
      pelk_focus_pending = 1;
      return 1;
    }
    if (w->IsTopLevel()) return 0;  // another frame or dialog keeps its focus
  }
  if (!parent) return 0;
  parent->SetFocus();
  return 1;
}
