// The main frame's side of the server's popup windows (the "&Popups" menu,
// the text target of "append"/"divert", their saved places in the character
// settings) and of the channel window.
#include "app/popup_panels.h"

#include <wx/menu.h>
#include <wx/wx.h>

#include "app/core/layout_input.h"
#include "app/frame_host.h"
#include "app/main_display.h"
#include "audio/mixer.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "input/input_window.h"
#include "panels/channel_window.h"
#include "panels/font.h"
#include "panels/popup_window.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

namespace {

// Owns the popup manager and the channel window and acts as their host, answering their requests
// for menu entries, saved places, commands and focus. create() builds both and registers the tag
// through which the server opens popups; destroy() takes them down again, and most methods in
// between tolerate a missing panel. Text for a popup goes through find_popup_display, which keeps
// one text target per display in popup_targets_ until popup_display_closing removes it. Menu ids
// come from popup_menu_count_, which popup_menu_add raises and popup_menu_reset sets back to zero.
enum {
  MENU_POPUP_FIRST = 94,
  // Popup ids run from 94 to 94 + 16 - 1 = 109, directly below the placeholder's 110. A larger
  // count would overlap the two fixed ids unless they move as well.
  MENU_POPUP_COUNT = 16,
  MENU_POPUPS_NOT_CONNECTED = 110,
  MENU_POPUPS_RESET = 111,
};

}  // namespace

// Keeps references only, so all five objects must outlive this one. Because windows_ is a
// reference, window pointers filled in later are seen when they are used.
pelk_popup_panels::pelk_popup_panels(wxFrame& frame, KxConfig& config, pelk_game_session& session,
                                     const pelk_frame_windows& windows,
                                     pelk_display_target& main_target)
    : frame_(frame),
      config_(config),
      session_(session),
      windows_(windows),
      main_target_(main_target) {}

void pelk_popup_panels::create() {
  // The popup manager adds to the "&Popups" menu only when the server
  // creates a window, so the menu bar can come after it.
  popup_manager_ =
      new pelk_popup_manager(&frame_, *this, pelk_main_display_host(windows_.main_display));
  channel_window_ = new pelk_channel_window(&frame_, pelk_main_display_host(windows_.main_display));
  channel_window_->set_visible(false);
  // Every panel button clicks.
  popup_manager_->set_click_sound(pelk_play_noise_tick);
  // Registered after the manager is created, because the handler uses popup_manager_ as soon as a
  // tag arrives.
  session_.dispatcher().register_tag("window_create", [this](const char*, const char* data, int) {
    popup_manager_->create_window(data);
  });
}

void pelk_popup_panels::destroy() {
  // Detach the targets while their displays still exist, so that none is left pointing at a
  // display deleted with the manager.
  for (auto& t : popup_targets_) t.second->attach(nullptr);
  delete popup_manager_;
  delete channel_window_;
  // Cleared pointers turn later guarded calls into no-ops and make a second destroy() harmless.
  popup_manager_ = nullptr;
  channel_window_ = nullptr;
  popup_targets_.clear();
}

// Reports whether the panels exist, not whether they are visible; the layout decides visibility
// and returns it through apply_layout.
void pelk_popup_panels::fill_layout_panels(pelk_layout_panels* p) const {
  p->popup_buttons = popup_manager_ != nullptr;
  p->channel_window = channel_window_ != nullptr;
}

void pelk_popup_panels::apply_layout(const pelk_layout& l) {
  if (popup_manager_) {
    popup_manager_->set_visible(l.popup_visible);
    if (l.popup_visible)
      popup_manager_->set_area(l.popup.x, l.popup.y, l.popup.width, l.popup.height);
  }
  if (channel_window_) {
    // The area is set before the window is shown, so it appears in its new place. When hidden, it
    // keeps the old area.
    if (l.channel_visible)
      channel_window_->set_area(l.channel.x, l.channel.y, l.channel.width, l.channel.height);
    channel_window_->set_visible(l.channel_visible);
  }
}

void pelk_popup_panels::apply_text_font() {
  if (!pelk_main_font) return;
  if (channel_window_) channel_window_->set_font(*pelk_main_font);
  if (popup_manager_) popup_manager_->set_font(*pelk_main_font);
}

void pelk_popup_panels::rebuild_buttons() {
  if (popup_manager_) popup_manager_->rebuild_buttons();
  if (channel_window_) channel_window_->rebuild_buttons();
}

// The manager and the channel window themselves stay alive for the next connection; only their
// contents go.
void pelk_popup_panels::disconnected() {
  if (popup_manager_) popup_manager_->destroy_all();
  // Removed, not emptied: a server's channels die with its connection.
  if (channel_window_) channel_window_->clear_channels();
}

void pelk_popup_panels::flash_buttons() {
  if (popup_manager_) popup_manager_->flash_buttons();
}

void pelk_popup_panels::toggle_popup_by_index(int index) {
  if (popup_manager_ && session_.is_connected()) popup_manager_->toggle_popup_by_index(index);
}

void pelk_popup_panels::save_positions() {
  if (popup_manager_) popup_manager_->save_positions();
}

// --- the panels' host ---------------------------------------------------------------

bool pelk_popup_panels::panel_connected() { return session_.is_connected(); }

bool pelk_popup_panels::panel_button_tooltips() { return config_.get_button_tooltips() != 0; }

void pelk_popup_panels::panel_command(const char* text, int echo) {
  session_.process_command_line(text, echo);
}

void pelk_popup_panels::panel_return_focus() {
  // The input window may be missing; the main display returns to following its output either way.
  if (windows_.input) windows_.input->line_edit().SetFocus();
  main_target_.follow_output();
}

// --- popups -------------------------------------------------------------------------

pelk_text_target* pelk_popup_panels::find_popup_display(const char* name) {
  pelk_ansi_display* display = popup_manager_ ? popup_manager_->find_display(name) : nullptr;
  if (!display) return nullptr;
  // The lookup inserts an empty entry the first time a display is seen, and the block below fills
  // it. Later calls for that display return the same pointer, while another display gets a
  // different one. Unknown names returned earlier, so no null key enters the map.
  std::unique_ptr<pelk_display_target>& target = popup_targets_[display];
  if (!target) {
    target.reset(new pelk_display_target());
    target->attach(display);
  }
  return target.get();
}

void pelk_popup_panels::popup_display_closing(pelk_ansi_display_core* display) {
  // A null display and one that was never looked up as a target both end at end(), and there is
  // nothing to close.
  auto it = display ? popup_targets_.find(display) : popup_targets_.end();
  if (it == popup_targets_.end()) return;
  // The session must be told before the erase, which destroys the target it may still be using.
  session_.text_target_closed(it->second.get());
  popup_targets_.erase(it);
}

// Returns the new entry's id, or 0 when there is no menu or no id left. Zero lies outside 94..109,
// so popup_menu_check ignores it.
int pelk_popup_panels::popup_menu_add(const std::string& label) {
  wxMenuBar* menu_bar = frame_.GetMenuBar();
  if (!menu_bar) return 0;
  const int index = menu_bar->FindMenu("&Popups");
  wxMenu* menu = index == wxNOT_FOUND ? nullptr : menu_bar->GetMenu(size_t(index));
  if (!menu) return 0;
  if (menu->FindItem(MENU_POPUPS_NOT_CONNECTED)) menu->Destroy(MENU_POPUPS_NOT_CONNECTED);
  // The separator and the reset entry are added once, with the first popup. Popups are inserted at
  // position 0 and therefore stay above them.
  if (!menu->FindItem(MENU_POPUPS_RESET)) {
    menu->AppendSeparator();
    menu->Append(MENU_POPUPS_RESET, "&Reset Window Positions", wxEmptyString);
  }
  if (popup_menu_count_ >= MENU_POPUP_COUNT) {
    if (debug_level >= 2) debug_log("pelk_mw::add_popup_menu_item : too many popup windows!\n");
    return 0;
  }
  // The first popup gets 94 and the sixteenth 109; a seventeenth is turned away above because the
  // count is then 16.
  const int id = MENU_POPUP_FIRST + popup_menu_count_++;
  menu->Insert(0, id, wxString::FromAscii(label.c_str()), wxEmptyString, wxITEM_CHECK);
  return id;
}

void pelk_popup_panels::popup_menu_check(int id, bool checked) {
  wxMenuBar* menu_bar = frame_.GetMenuBar();
  if (!menu_bar || id < MENU_POPUP_FIRST || id >= MENU_POPUP_FIRST + MENU_POPUP_COUNT) return;
  wxMenuItem* item = menu_bar->FindItem(id);
  // wxWidgets allows Check() only on checkable items, hence the test first.
  if (item && item->IsCheckable()) item->Check(checked);
}

void pelk_popup_panels::popup_menu_reset() {
  // Reset even without a menu bar, so the next popup added starts at id 94 again.
  popup_menu_count_ = 0;
  wxMenuBar* menu_bar = frame_.GetMenuBar();
  if (!menu_bar) return;
  const int index = menu_bar->FindMenu("&Popups");
  if (index == wxNOT_FOUND) return;
  wxMenu* menu = new wxMenu();
  menu->Append(MENU_POPUPS_NOT_CONNECTED, "Not Connected", wxEmptyString);
  menu->Enable(MENU_POPUPS_NOT_CONNECTED, false);
  // Replace() hands the old menu back to the caller, who must delete it; its popup entries go with
  // it.
  delete menu_bar->Replace(size_t(index), menu, "&Popups");
}

// The result tells the caller whether the id was handled: 94..109 toggles a popup, 111 resets
// positions, and the placeholder's 110 gives false.
bool pelk_popup_panels::on_popup_menu(int id) {
  if (!popup_manager_) return false;
  if (id == MENU_POPUPS_RESET) {
    popup_manager_->reset_positions();
    return true;
  }
  if (id < MENU_POPUP_FIRST || id >= MENU_POPUP_FIRST + MENU_POPUP_COUNT) return false;
  popup_manager_->toggle_popup_by_menu_id(id);
  return true;
}

single_popup_window pelk_popup_panels::popup_geometry(const std::string& name) {
  return config_.get_popup_geometry(name.c_str());
}

void pelk_popup_panels::store_popup_geometry(const single_popup_window& g) {
  // A name the settings file could not read back would also spoil the
  // records after it: such a popup keeps no place.
  if (!pelk_popup_name_saveable(g.name)) return;
  config_.set_popup_geometry(g);
}

// --- the channel window -------------------------------------------------------------

void pelk_popup_panels::channel_divert(const char* name) {
  if (channel_window_) channel_window_->divert_channel(name);
}

void pelk_popup_panels::channel_clear_divert() {
  if (channel_window_) channel_window_->clear_divert_channel();
}

void pelk_popup_panels::channel_display_socket_data(const char* text, int length) {
  if (channel_window_ && channel_window_->display_socket_data(text, length)) return;
  // No channel took it (cleared meanwhile): when the main display would not
  // show it anyway, it does now rather than the text vanishing.
  const KxConfig& c = config_;
  // Also reached when there is no channel window. With the window enabled and dupe off, the text
  // goes to the main display; with dupe on, or the window disabled, nothing is added here.
  if (c.get_channel_window_enable() && !c.get_channel_window_dupe())
    main_target_.display_ansi_text(text, length);
}

void pelk_popup_panels::channel_flush_displays() {
  if (channel_window_) channel_window_->flush_displays();
}

void pelk_popup_panels::channel_clear_channels() {
  if (channel_window_) channel_window_->clear_channels();
}

bool pelk_popup_panels::channel_following() {
  // Without a channel window the answer is true, so a missing window never counts as scrolled
  // back.
  return !channel_window_ || channel_window_->is_following();
}

void pelk_popup_panels::channel_follow_output() {
  if (channel_window_) channel_window_->set_following(true);
}

void pelk_popup_panels::channel_clear_selection() {
  if (channel_window_) channel_window_->clear_selection();
}
