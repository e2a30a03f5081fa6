// The main frame's side of the server's popup windows: the "&Popups" menu,
// the text target of "append"/"divert", and their saved places in the
// character settings.
#include <wx/menu.h>
#include <wx/wx.h>

#include "app/main_frame.h"
#include "config/kx_config.h"
#include "display/ansi_display.h"
#include "panels/popup_window.h"
#include "protocol/game_session.h"
#include "support/debug_log.h"

namespace {

// The sixteen popup ids run from 94 to 109 and end just below the placeholder's 110, so a larger
// count needs the two ids after it moved as well.
enum {
  MENU_POPUP_FIRST = 94,
  MENU_POPUP_COUNT = 16,
  MENU_POPUPS_NOT_CONNECTED = 110,
  MENU_POPUPS_RESET = 111,
};

}  // namespace

// The same adapter address comes back for each popup found, so a later successful lookup redirects
// a pointer handed out earlier. A failed lookup leaves the current attachment alone.
pelk_text_target* pelk_mw::find_popup_display(const char* name) {
  pelk_ansi_display* display = popup_manager_ ? popup_manager_->find_display(name) : nullptr;
  if (!display) return nullptr;
  // The tags do not nest: one adapter serves whichever popup is the target.
  popup_target_.attach(display);
  return &popup_target_;
}

// Acts only when the closing display is the current target. The session is told while the adapter
// is still attached, and only then is the link to the display dropped.
void pelk_mw::popup_display_closing(pelk_ansi_display_core* display) {
  if (!display || popup_target_.display() != display) return;
  if (session_) session_->text_target_closed(&popup_target_);
  popup_target_.attach(nullptr);
}

// Returns the new item's id, or 0 when nothing was added; 0 lies outside the popup range, so
// popup_menu_check() ignores it.
int pelk_mw::popup_menu_add(const std::string& label) {
  if (!menu_bar_) return 0;
  const int index = menu_bar_->FindMenu("&Popups");
  wxMenu* menu = index == wxNOT_FOUND ? nullptr : menu_bar_->GetMenu(size_t(index));
  if (!menu) return 0;
  if (menu->FindItem(MENU_POPUPS_NOT_CONNECTED)) menu->Destroy(MENU_POPUPS_NOT_CONNECTED);
  if (!menu->FindItem(MENU_POPUPS_RESET)) {
    menu->AppendSeparator();
    menu->Append(MENU_POPUPS_RESET, "&Reset Window Positions", wxEmptyString);
  }
  if (popup_menu_count_ >= MENU_POPUP_COUNT) {
    if (debug_level >= 2) debug_log("pelk_mw::add_popup_menu_item : too many popup windows!\n");
    return 0;
  }
  // Ids count upwards until popup_menu_reset(): with two popups listed the next gets 94 + 2 = 96.
  // Inserting at position 0 puts the newest first and keeps the separator and reset item at the
  // bottom.
  const int id = MENU_POPUP_FIRST + popup_menu_count_++;
  menu->Insert(0, id, wxString::FromAscii(label.c_str()), wxEmptyString, wxITEM_CHECK);
  return id;
}

void pelk_mw::popup_menu_check(int id, bool checked) {
  if (!menu_bar_ || id < MENU_POPUP_FIRST || id >= MENU_POPUP_FIRST + MENU_POPUP_COUNT) return;
  wxMenuItem* item = menu_bar_->FindItem(id);
  if (item && item->IsCheckable()) item->Check(checked);
}

void pelk_mw::popup_menu_reset() {
  // The count restarts even without a menu bar, so numbering begins at 94 again.
  popup_menu_count_ = 0;
  if (!menu_bar_) return;
  const int index = menu_bar_->FindMenu("&Popups");
  if (index == wxNOT_FOUND) return;
  wxMenu* menu = new wxMenu();
  menu->Append(MENU_POPUPS_NOT_CONNECTED, "Not Connected", wxEmptyString);
  menu->Enable(MENU_POPUPS_NOT_CONNECTED, false);
  // Replace() hands back the old menu, which the caller then owns, hence the delete; the bar owns
  // the new one.
  delete menu_bar_->Replace(size_t(index), menu, "&Popups");
}

// Returns true only when the id belonged to this menu and a manager was there to act on it.
bool pelk_mw::on_popup_menu(int id) {
  if (!popup_manager_) return false;
  if (id == MENU_POPUPS_RESET) {
    popup_manager_->reset_positions();
    return true;
  }
  if (id < MENU_POPUP_FIRST || id >= MENU_POPUP_FIRST + MENU_POPUP_COUNT) return false;
  popup_manager_->toggle_popup_by_menu_id(id);
  return true;
}

single_popup_window pelk_mw::popup_geometry(const std::string& name) {
  return kx_config().get_popup_geometry(name.c_str());
}

void pelk_mw::store_popup_geometry(const single_popup_window& g) {
  // A name the settings file could not read back would also spoil the
  // records after it: such a popup keeps no place.
  if (!pelk_popup_name_saveable(g.name)) return;
  kx_config().set_popup_geometry(g);
}
