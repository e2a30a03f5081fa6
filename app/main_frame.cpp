// Construction, the three timers, the main tick, shutdown, the close event,
// the focus rule and the layout pass of the main frame.
#include "app/main_frame.h"

#include <unistd.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstring>

#include "app/core/layout_input.h"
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
#include "protocol/game_session.h"
#include "support/debug_log.h"

pelk_mw* pelk_main_frame = nullptr;
int pelk_mw_constructed = 0;
int pelk_focus_pending = 0;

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
      config_(kx_config()),
      session_(std::make_unique<pelk_game_session>(router_, &link_)),
      links_(*this, *session_, main_target_, kx_system()),
      background_logo_(*this, config_, links_),
      status_panels_(*this, config_, *this, windows_, main_target_),
      popup_panels_(*this, config_, *session_, windows_, main_target_),
      find_(*this, *this, windows_, main_target_, popup_panels_),
      button_panels_(*this, *session_, popup_panels_),
      automap_(*this, config_, *session_, *this, windows_),
      fonts_(config_, *this, windows_, main_target_, status_panels_, button_panels_, popup_panels_,
             automap_, background_logo_),
      input_host_(config_, *session_, *this, main_target_, fonts_, automap_, popup_panels_),
      settings_(*this, *session_, windows_, main_target_, status_panels_, automap_, fonts_,
                background_logo_),
      router_(config_, kx_system(), *this, windows_, main_target_, status_panels_, button_panels_,
              popup_panels_, automap_),
      reconnect_(*session_, kx_system(), main_target_),
      speech_(config_, *session_, main_target_),
      screen_reader_(*this, kx_system(), *this, *session_, windows_, main_target_, status_panels_,
                     automap_),
      automation_(*session_, router_, main_target_),
      session_logging_(config_, *session_, main_target_, links_, kx_system().log_folder_limit_mb()),
      main_timer_(this, PELK_TIMER_MAIN),
      ping_timer_(this, PELK_TIMER_PING),
      save_timer_(this, PELK_TIMER_SAVE) {
  // 1. Frame, process-wide pointer, timers (members above), sizes.
  pelk_main_frame = this;
  last_width_ = -1;
  last_height_ = -1;
  config_.set_listener(&settings_);
  router_.commands().add(&reconnect_);
  input_host_.set_escape_taker([this] { return reconnect_.escape(); });

  // 2. Panels: input line, then the main display (the first text target).
  windows_.input = new pelk_input_window(this, &input_host_, "main input window");
  pelk_ansi_display_core* core = nullptr;
  windows_.main_display = create_main_display(this, &core);
  main_target_.attach(core);
  main_target_.set_transcript(getenv("VORNHOLD_TRANSCRIPT"));
  // Speech follows the game's lines, answers "//speak" and the speech keys.
  if (core) core->line_tap().add_listener(&speech_);
  router_.commands().add(&speech_);
  input_host_.set_speech(&speech_);
  // Aliases, triggers and the command separator.
  main_target_.set_stage(&automation_);
  router_.commands().add(&automation_);
  input_host_.set_automation(&automation_);
  automation_.set_speaker([this](const std::string& text) { speech_.say(text); });
  // The last character's automation, so its aliases work before the login
  // as its settings do.
  const char* last = config_.get_name();
  automation_.character_switched(last && *last ? last : kx_system().curr_config().c_str());
  // The session log: the main display's lines and the "//log" commands.
  session_logging_.attach();
  router_.commands().add(&session_logging_);
  // The server may hand out the client identifier.
  session_->dispatcher().register_tag(
      "uuid", [](const char*, const char* data, int) { kx_system().set_uuid(data); });
  // Sound effects named by the server (and by "//soundtest"), while the
  // player has sounds enabled.
  session_->dispatcher().register_tag("sound", [this](const char*, const char* data, int) {
    if (config_.get_system_audio()) parse_audio_tag(data);
  });
  // Direction buttons, hint buttons, function keys, popups and the channel
  // window.
  button_panels_.create();
  popup_panels_.create();
  // The find bar, hidden until Ctrl+F or the File menu opens it.
  find_.create();
  // Group display, vitals display and status bar.
  status_panels_.create();
  // The automap's own window, then the map (the main display's overlay).
  automap_.create();

  // The five confirmation dialogs, hidden until a flow shows one.
  dialogs_[PELK_DIALOG_NEWBIE_QUIT] = new pelk_newbie_quit_dialog(this, *this);
  dialogs_[PELK_DIALOG_SAVE_QUIT] = new pelk_save_quit_dialog(this, *this);
  dialogs_[PELK_DIALOG_PGM_EXIT] = new pelk_pgm_exit_dialog(this, *this);
  dialogs_[PELK_DIALOG_NEWBIE_DISCONNECT] = new pelk_newbie_disconnect_dialog(this, *this);
  dialogs_[PELK_DIALOG_DISCONNECT] = new pelk_disconnect_dialog(this, *this);

  // 3. Menus with their check marks.
  build_menus();
  sync_check_marks();
  // Screen reader mode, by its setting or the desktop's screen reader; its
  // commands are tried after the session's own.
  router_.commands().add(&screen_reader_);
  screen_reader_.start();

  // 4. Colours, fonts, focus.
  SetBackgroundColour(*wxBLACK);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  select_palette_from_setting();
  // The current record's fonts (the listener was silent while the system
  // configuration loaded), then the text font to the display and input.
  config_.apply_font();
  fonts_.apply_text_font();
  windows_.input->line_edit().SetFocus();

  // 5. Placement, then the layout (which draws the first background).
  automap_.place();
  status_panels_.place_group_display();
  automap_.show();
  automap_.enable_map_menus();
  layout_windows();
  Refresh(false);

  // 6. Constructed; the timers start in the order main, ping, save.
  pelk_mw_constructed = 1;
  main_timer_.Start(main_tick_ms);
  ping_timer_.Start(ping_interval_ms);
  save_timer_.Start(save_interval_ms);

  // 7. Audio output; without a usable sound card "Enable Sounds" is
  // switched off (and saved so), the scrollback says so once and the
  // client goes on without sounds.
  if (config_.get_system_audio() && !settings_.start_audio()) {
    if (debug_level >= 2)
      debug_log(
          "Warning in pelk_mw::delayed_initialization() - unable to open audio path.  "
          "Disabling in config.\n");
    config_.load_system_audio(0);
    set_menu_check(KX_MENU_ENABLE_SOUNDS, false);
  }
}

pelk_mw::~pelk_mw() {
  stop_timers();
  find_.destroy();
  automap_.destroy();
  // The shutdown tick stops audio; a frame closed another way does it here.
  if (audio_enabled()) ::stop_audio();
  config_.set_listener(nullptr);
  input_host_.set_speech(nullptr);
  if (main_target_.display()) main_target_.display()->line_tap().remove_listener(&speech_);
  screen_reader_.stop();
  // The session closes the connection; the display goes with the frame.
  main_target_.set_stage(nullptr);
  session_logging_.finish();
  socket_watch_.watch(-1);
  main_target_.attach(nullptr);
  session_.reset();
  // The button groups' buttons are children of the frame and go with it.
  button_panels_.destroy();
  popup_panels_.destroy();
  pelk_mw_constructed = 0;
  if (pelk_main_frame == this) pelk_main_frame = nullptr;
}

int pelk_mw::login_state() const { return session_ ? session_->login_state() : 0; }

void pelk_mw::process_command_line(const char* text, int echo) {
  if (session_) session_->process_command_line(text, echo);
}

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
    windows_.input->line_edit().SetFocus();
    pelk_focus_pending = 0;
  }
  // 3. Connect on the first tick; afterwards read, parse, write.
  session_->socket_handler();
  reconnect_.tick();
  screen_reader_.tick();
  automation_.after_read();
  if (!session_->is_connected()) socket_flooding_ = false;
  if (!socket_flooding_) follow_socket();
  // 4.
  animate_windows(main_tick_ms);
  // 5.
  if (session_->status_report_due()) session_->send_status_report();
  // 6., 7.
  links_.tick();
  speech_.tick();
  session_logging_.tick();
  // 8.
  const pelk_exit_step step = countdown_.tick();
  if (step == PELK_EXIT_FORCED) {
    if (debug_level >= 2) debug_log("pelk_mw::shutdown - exit forced.\n");
    session_logging_.finish();
    _exit(0);
  }
  // 9.
  if (step == PELK_EXIT_ORDERLY) {
    if (debug_level >= 2) debug_log("pelk_mw::shutdown - requested exit\n");
    ::stop_audio();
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
  if (!pelk_mw_constructed || !session_ || countdown_.running()) return;
  if (!session_->auto_connect_done() || !session_->is_connected()) return;
  const uint64_t before = link_.bytes_read();
  session_->socket_handler();
  automation_.after_read();
  if (link_.bytes_read() != before) {
    event.RequestMore();
  } else if (socket_flooding_) {
    socket_flooding_ = false;
    follow_socket();
  }
}

void pelk_mw::on_socket_ready() {
  if (!pelk_mw_constructed || !session_ || countdown_.running()) {
    socket_watch_.watch(-1);
    return;
  }
  const int more = session_->socket_readable();
  // A prompt held for the triggers shows with what was just read.
  automation_.after_read();
  if (more) {
    // More is waiting: the idle drain goes on after the paints.
    socket_flooding_ = true;
    socket_watch_.watch(-1);
    wxWakeUpIdle();
    return;
  }
  follow_socket();
}

void pelk_mw::follow_socket() {
  // The exit countdown reads nothing more; the tick alone drives it.
  const bool reading =
      session_ && session_->reading() && session_->is_connected() && !countdown_.running();
  socket_watch_.watch(reading ? link_.readable_handle() : -1);
}

void pelk_mw::ping_tick() {
  if (!pelk_mw_constructed || !session_) return;
  session_->send_ping();
}

void pelk_mw::save_tick() {
  if (!pelk_mw_constructed) return;
  popup_panels_.save_positions();
  remember_windows();
  pelk_save_system_config();
}

void pelk_mw::stop_timers() {
  main_timer_.Stop();
  ping_timer_.Stop();
  save_timer_.Stop();
}

void pelk_mw::save_for_exit() {
  session_logging_.finish();
  popup_panels_.save_positions();
  remember_windows();
  pelk_save_system_config();
}

void pelk_mw::restore_windows() {
  window_memory_.restore(kx_system().main_window());
  automap_.restore_window(kx_system().automap_window());
}

void pelk_mw::remember_windows() {
  kx_system().set_main_window(window_memory_.record());
  kx_system().set_automap_window(automap_.window_record());
}

// --- shutdown ---------------------------------------------------------------------

void pelk_mw::system_shutdown_handler() {
  if (debug_level >= 2) debug_log("pelk_mw system_shutdown_handler.\n");
  countdown_.request();
}

bool pelk_mw::dialog_connected() { return session_ && session_->is_connected(); }

void pelk_mw::run_flow(const pelk_flow_step& step) {
  if (step.command) process_command_line(step.command, 0);
  if (step.ask) show_dialog(dialogs_[step.dialog]);
  else if (step.shutdown) system_shutdown_handler();
}

void pelk_mw::verify_program_exit() {
  if (debug_level >= 2) debug_log("pelk_mw::verify_program_exit()\n");
  const int state = login_state();
  const pelk_flow_step step =
      pelk_program_exit_step(dialog_connected(), state == pelk_game_session::LOGIN_CREATING,
                             state == pelk_game_session::LOGIN_PLAYING);
  if (step.ask && step.dialog == PELK_DIALOG_NEWBIE_QUIT && debug_level >= 2)
    debug_log("pelk_mw::verify_program_exit() - raising dialog for newbie create mode\n");
  run_flow(step);
}

void pelk_mw::verify_disconnect() {
  if (debug_level >= 2) debug_log("pelk_mw::verify_disconnect\n");
  run_flow(
      pelk_disconnect_step(dialog_connected(), login_state() == pelk_game_session::LOGIN_CREATING));
}

void pelk_mw::menu_file_save_and_quit() {
  if (debug_level >= 2) debug_log("pelk_mw::menu_file_save_and_quit()\n");
  const int state = login_state();
  run_flow(pelk_save_and_quit_step(dialog_connected(), state == pelk_game_session::LOGIN_CREATING,
                                   state == pelk_game_session::LOGIN_PLAYING));
}

void pelk_mw::show_dialog(pelk_confirm_dialog* dialog) { pelk_show_dialog(this, dialog); }

void pelk_mw::on_close(wxCloseEvent& event) {
  if (!countdown_.closing() && event.CanVeto()) {
    event.Veto();
    verify_program_exit();
    return;
  }
  // The orderly close, or one that cannot be refused (system logoff).
  stop_timers();
  save_for_exit();
  Destroy();
}

// --- focus --------------------------------------------------------------------------

void pelk_mw::on_set_focus(wxFocusEvent& event) {
  (void)event;
  if (windows_.input) windows_.input->line_edit().SetFocus();
}

void pelk_mw::on_activate(wxActivateEvent& event) {
  if (event.GetActive() && windows_.input && pelk_mw_constructed)
    windows_.input->line_edit().SetFocus();
  event.Skip();
}

// --- painting ------------------------------------------------------------------------

void pelk_mw::on_erase_background(wxEraseEvent& event) {
  // The paint handler paints everything the panels leave visible.
  (void)event;
}

void pelk_mw::on_paint(wxPaintEvent& event) {
  (void)event;
  background_logo_.paint();
}

void pelk_mw::on_mouse(wxMouseEvent& event) { background_logo_.on_mouse(event); }

int pelk_mw::transfer_focus_main(wxWindow* window) {
  if (!window) {
    if (debug_level >= 2) debug_log("Error in transfer_focus_main() - null w?\n");
    return 0;
  }
  wxWindow* parent = window->GetParent();
  for (wxWindow* w = window; w; w = w->GetParent()) {
    if (w == this) {
      windows_.input->line_edit().SetFocus();
      pelk_focus_pending = 1;
      return 1;
    }
    if (w->IsTopLevel()) return 0;  // another frame or dialog keeps its focus
  }
  if (!parent) return 0;
  parent->SetFocus();
  return 1;
}

// --- the frame's own -------------------------------------------------------------------

void pelk_mw::set_frame_title(const char* title) {
  SetTitle(wxString::FromUTF8(title ? title : ""));
}

void pelk_mw::character_switched() {
  automation_.character_switched(config_.get_name());
  sync_check_marks();
  select_palette_from_setting();
}

// --- layout ---------------------------------------------------------------------------------

namespace {

pelk_layout_settings layout_settings(const KxConfig& c) {
  pelk_layout_settings s;
  s.current_layout = c.get_current_layout();
  s.direction_button_enable = c.get_direction_button_enable();
  s.hint_button_enable = c.get_hint_button_enable();
  s.automap_display = c.get_automap_display();
  s.automap_docked = c.get_automap_docked();
  s.group_status_display = c.get_group_status_display();
  s.fkey_button_display = c.get_fkey_button_display();
  s.popup_display = c.get_popup_display();
  s.status_bar = c.get_status_bar();
  s.input_height = c.get_input_height();
  s.hpbar_enable = c.get_hpbar_enable();
  s.exp_display = c.get_exp_display();
  s.enemy_hpbar_enable = c.get_enemy_hpbar_enable();
  s.channel_window_enable = c.get_channel_window_enable();
  s.channel_window_height = c.get_channel_window_height();
  return s;
}

}  // namespace

void pelk_mw::on_resize(wxSizeEvent& event) {
  (void)event;
  if (!pelk_mw_constructed) {
    if (debug_level >= 2)
      debug_log(
          "pelk_mw::OnResize() - windows bug triggered, constructor not yet finished.  Ignoring.\n");
    return;
  }
  const wxSize size = GetClientSize();
  if (size.GetWidth() == last_width_ && size.GetHeight() == last_height_) {
    if (debug_level >= 2) debug_log("pelk_mw::OnResize() - ignoring double resize.\n");
    return;
  }
  if (size.GetWidth() != 0 && size.GetHeight() != 0) {
    last_width_ = size.GetWidth();
    last_height_ = size.GetHeight();
  }
  layout_windows();
  Refresh(false);
}

void pelk_mw::layout_windows() {
  if (!windows_.input || !windows_.main_display) return;
  background_logo_.rebuild(false);
  const KxConfig& c = config_;
  wxSize size = GetClientSize();
  int W = size.GetWidth();
  int H = size.GetHeight();
  if (W == 0 || H == 0) {
    W = last_width_;
    H = last_height_;
  }
  pelk_layout_panels panels;
  button_panels_.fill_layout_panels(&panels);
  popup_panels_.fill_layout_panels(&panels);
  status_panels_.fill_layout_panels(&panels);
  automap_.fill_layout_panels(&panels);
  const pelk_layout_input in = pelk_make_layout_input(
      layout_settings(c), panels, W, H, login_state() == pelk_game_session::LOGIN_PLAYING);
  pelk_layout l = pelk_compute_layout(in);
  screen_reader_.fit_layout(&l);
  apply_layout(l);
}

void pelk_mw::apply_layout(const pelk_layout& l) {
  // Each controller places the panels it has built.
  automap_.apply_layout(l);
  status_panels_.apply_layout(l);
  button_panels_.apply_layout(l);
  popup_panels_.apply_layout(l);
  windows_.input->set_dimensions(l.input.x, l.input.y, l.input.width, l.input.height);
  // An open find bar takes its height off the bottom of the main display.
  pelk_rect main = l.main;
  find_.place(&main);
  pelk_main_display_set_dimensions(windows_.main_display, main.x, main.y, main.width, main.height);
  screen_reader_.apply_layout();
  main_target_.follow_output();
}
