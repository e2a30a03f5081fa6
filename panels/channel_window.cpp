/*
 * Gives the channel logic real wxWidgets tabs and text displays. Presses on a tab, its page box or
 * the page button call into logic_, which answers through the view interfaces by moving, showing
 * and recolouring widgets. Each channel's view pairs one tab with one display and destroys both
 * when the channel goes. Tabs, displays and the placeholder pair are children of the parent
 * window, not of the channel window itself, so each is shown and placed one by one. Calls such as
 * following and selection go to the current display, or to the placeholder when the page has no
 * channel.
 */
#include "panels/channel_window.h"

#include <wx/wx.h>

#include "panels/bar_art.h"
#include "panels/font.h"
#include "panels/themes.h"

namespace {

const char* const probe_text = "123456789012345678";

// Falls back to an empty glyph set while no button font is set, so callers can use the result
// without a null check.
const pelk_glyph_set& button_glyphs() {
  static const pelk_glyph_set blank;
  return pelk_button_font ? *pelk_button_font : blank;
}

// Server bytes as a tooltip: printable ASCII kept, the rest shown as '.'.
wxString tooltip_text(const std::string& text) {
  std::string out(text);
  // Works byte by byte, so a two-byte UTF-8 letter becomes two dots; the result is pure ASCII, as
  // FromAscii needs.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '.';
  return wxString::FromAscii(out.c_str());
}

// Anything but selected and unread, idle included, gets the disabled image.
int image_state(int look) {
  switch (look) {
    case PELK_TAB_SELECTED: return pelk_image_button::STATE_UP;
    case PELK_TAB_UNREAD: return pelk_image_button::STATE_DOWN;
    default: return pelk_image_button::STATE_DISABLED;
  }
}

}  // namespace

// ---- pelk_channel_paging_button ----

pelk_channel_paging_button::pelk_channel_paging_button(wxWindow* parent,
                                                       std::function<void()> on_press)
    : pelk_button(parent, wxID_ANY), on_press_(std::move(on_press)) {
  // Before the image button's own handler: these react in every state and
  // never hover.
  Bind(wxEVT_LEFT_DOWN, &pelk_channel_paging_button::on_mouse, this);
  // The second of two quick presses arrives as a double click instead of another button-down, so
  // without this binding it would be lost.
  Bind(wxEVT_LEFT_DCLICK, &pelk_channel_paging_button::on_mouse, this);
  Bind(wxEVT_ENTER_WINDOW, [](wxMouseEvent&) {});
  Bind(wxEVT_LEAVE_WINDOW, [](wxMouseEvent&) {});
  Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
  state_ = STATE_DISABLED;
  rebuild_images();
}

// Draws the full set of images for the current theme and back buffer size; it has to run again
// when either changes.
void pelk_channel_paging_button::rebuild_images() {
  pelk_bitmap images[PELK_IMAGE_COUNT];
  render_channel_paging_images(active_button_theme(), back_buffer().GetWidth(),
                               back_buffer().GetHeight(), images, back_buffer().scale());
  image_up_ = std::move(images[PELK_IMAGE_UP]);
  image_up_hover_ = std::move(images[PELK_IMAGE_UP_HOVER]);
  image_down_ = std::move(images[PELK_IMAGE_DOWN]);
  image_down_hover_ = std::move(images[PELK_IMAGE_DOWN_HOVER]);
  image_disabled_ = std::move(images[PELK_IMAGE_DISABLED]);
  request_repaint();
}

void pelk_channel_paging_button::on_mouse(wxMouseEvent&) {
  if (on_press_) on_press_();
}

// ---- pelk_channel_button ----

pelk_channel_button::pelk_channel_button(wxWindow* parent, const char* label,
                                         std::function<void()> on_tab, std::function<void()> on_box)
    : pelk_button(parent, wxID_ANY), on_tab_(std::move(on_tab)) {
  // As in the paging button, none of these handlers calls Skip, so the base class's own mouse
  // handlers do not run for these events.
  Bind(wxEVT_LEFT_DOWN, &pelk_channel_button::on_mouse, this);
  Bind(wxEVT_LEFT_DCLICK, &pelk_channel_button::on_mouse, this);
  Bind(wxEVT_ENTER_WINDOW, [](wxMouseEvent&) {});
  Bind(wxEVT_LEAVE_WINDOW, [](wxMouseEvent&) {});
  Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
  state_ = STATE_DISABLED;
  // The box is a child window of the tab: it moves and dies with it, and since mouse events do not
  // propagate to parents, a press on the box does not also select the tab.
  if (on_box) page_box_ = new pelk_channel_paging_button(this, std::move(on_box));
  set_label(label);
}

void pelk_channel_button::rebuild_images() {
  pelk_bitmap images[PELK_IMAGE_COUNT];
  render_channel_tab_images(active_button_theme(), label_font_ ? *label_font_ : button_glyphs(),
                            label_, back_buffer().GetWidth(), back_buffer().GetHeight(), images,
                            back_buffer().scale());
  image_up_ = std::move(images[PELK_IMAGE_UP]);
  image_up_hover_ = std::move(images[PELK_IMAGE_UP_HOVER]);
  image_down_ = std::move(images[PELK_IMAGE_DOWN]);
  image_down_hover_ = std::move(images[PELK_IMAGE_DOWN_HOVER]);
  image_disabled_ = std::move(images[PELK_IMAGE_DISABLED]);
  request_repaint();
  // The box is a button with its own images, so a theme change has to be handed on to it.
  if (page_box_) page_box_->rebuild_images();
}

void pelk_channel_button::resize_internal(bool size_changed) {
  if (page_box_) {
    const int w = back_buffer().GetWidth(), h = back_buffer().GetHeight();
    // A square near the right end: in a tab of 93 by 18 it sits at x 77, y 3 and measures 12 by
    // 12, leaving 4 pixels to its right and 3 below.
    page_box_->set_dimensions(w - h + 2, 3, h - 6, h - 6);
  }
  pelk_button::resize_internal(size_changed);
}

void pelk_channel_button::set_look(int look) {
  const int state = image_state(look);
  // Tab and box are compared separately, so each is set only if its own state differs.
  if (state_ != state) set_state(state);
  if (page_box_ && page_box_->get_state() != state) page_box_->set_state(state);
}

void pelk_channel_button::on_mouse(wxMouseEvent&) {
  if (on_tab_) on_tab_();
}

// ---- pelk_channel_display ----

pelk_channel_display::pelk_channel_display(wxWindow* parent, pelk_display_host& host,
                                           const wxString& name, pelk_channel_button* tab)
    : pelk_ansi_display(parent, host, wxID_ANY, name), tab_(tab) {}

void pelk_channel_display::resize_internal(bool size_changed) {
  pelk_ansi_display::resize_internal(size_changed);
  // Lines are painted upwards from the bottom: the text control gives up
  // the rows of a line that would show cut off under the tabs.
  const int fh = textctrl_->font_height(), scale = textctrl_->buffer_scale();
  // A zero font height would divide by zero below, and text anchored at the top has no cut-off
  // line under the tabs.
  if (fh <= 0 || textctrl_->is_top_anchored()) return;
  const wxRect r = textctrl_->GetRect();
  // The text's lines are in device pixels, the window in its own.
  const int rest = ((r.height * scale - 1) % fh + scale - 1) / scale;
  // Skipped when no more than one line's height would remain. The top moves down by as much as the
  // height shrinks, so the bottom edge stays put.
  if (rest > 0 && (r.height - rest) * scale > fh)
    textctrl_->set_dimensions(r.x, r.y + rest, r.width, r.height - rest);
}

void pelk_channel_display::repaint_internal(pelk_bitmap& bitmap) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  if (scrollbar_shown_) w -= scrollbar_width();
  bitmap.Clear(pelk_color(0, 0, 0));
  pelk_color inner(128, 128, 128), outer(255, 255, 255);
  // With frame_enabled_ set, take_changed is not called and its result is not used up here.
  if (frame_enabled_ || flash_.take_changed()) {
    if (flash_.remaining > 0) {
      // Alternates as the count falls: remaining 3 is white, 2 black, 1 white, and at 0 the usual
      // colours return.
      inner = outer = (flash_.remaining & 1) ? pelk_color(255, 255, 255) : pelk_color(0, 0, 0);
    } else if (!following_) {
      inner = pelk_color(192, 0, 0);
      outer = pelk_color(255, 0, 0);
    }
  }
  int gx = 1, gw = 1;
  if (tab_) {
    // Tab and display share a parent, so subtracting positions gives the tab's place inside the
    // display. gw is the right edge of the gap, not its width: a 93-pixel tab starting at 96 gives
    // 189. Without a tab both stay 1.
    gx = tab_->GetPosition().x - GetPosition().x;
    gw = gx + tab_->GetSize().GetWidth();
  }
  draw_channel_display_frame(bitmap, w, h, gx, gw, inner, outer);
}

// ---- one channel ----

class pelk_channel_window::view : public pelk_channel_view {
 public:
  view(pelk_channel_button* tab, pelk_channel_display* display) : tab_(tab), display_(display) {}
  ~view() override {
    // The display goes first because it keeps a pointer to the tab and reads its position when
    // painting.
    display_->Destroy();
    tab_->Destroy();
  }
  void show_tab(bool shown) override { tab_->Show(shown); }
  void show_display(bool shown) override { display_->Show(shown); }
  void place_tab(const pelk_rect& r) override {
    tab_->set_dimensions(r.x, r.y, r.width, r.height);
    // The display's frame leaves a gap under its tab.
    display_->request_repaint();
  }
  void place_display(const pelk_rect& r) override {
    display_->set_dimensions(r.x, r.y, r.width, r.height);
  }
  void set_tab_state(int state) override { tab_->set_look(state); }
  void append_text(const char* text, int length) override {
    display_->display_ansi_text(text, length);
  }
  void clear_text() override {
    display_->clear();
    display_->refresh();
  }
  void flush() override {
    if (!display_->got_data()) return;
    // Reset before the repaint, so the next flush does nothing until the display reports data
    // again.
    display_->set_got_data(0);
    display_->refresh();
  }
  pelk_channel_button* tab() const { return tab_; }
  pelk_channel_display* display() const { return display_; }

 private:
  pelk_channel_button* tab_;
  pelk_channel_display* display_;
};

// ---- pelk_channel_window ----

pelk_channel_window::pelk_channel_window(wxWindow* parent, pelk_display_host& displays)
    : pelk_transparent_window(parent), displays_(displays), logic_(*this) {
  // Starts hidden, matching the logic's own flag. Constructing logic_ only stores the reference to
  // this object, so no view call arrives before the widgets below exist.
  visible_ = 0;
  // Null callbacks leave this tab without a page box and make presses on it do nothing.
  placeholder_tab_ = new pelk_channel_button(parent, "(no channel)", nullptr, nullptr);
  placeholder_tab_->set_look(PELK_TAB_SELECTED);
  placeholder_tab_->SetToolTip(
      "There are no channels to display yet. When there are,\nuse the buttons here to switch between channels.");
  placeholder_tab_->Show(false);
  placeholder_display_ = new pelk_ansi_display(parent, displays_, wxID_ANY, "Blank Channel Tab");
  if (pelk_main_font) placeholder_display_->set_font(*pelk_main_font);
  placeholder_display_->add_text(
      " \n(Tabbed channel window - messages from other players will appear here.)\n");
  placeholder_display_->SetToolTip(
      "There are no channels to display yet. When\nthere are, they will be displayed here.");
  placeholder_display_->Show(false);
  page_button_ = new pelk_channel_paging_button(parent, [this] { logic_.flip_page(); });
  // Up stands for page 0, where the logic starts; page 1 shows the button down.
  page_button_->set_state(pelk_image_button::STATE_UP);
  page_button_->Show(false);
}

// Destroying logic_ frees the channels and, through their views, each tab and display. The
// placeholder pair and the page button are left to their parent window.
pelk_channel_window::~pelk_channel_window() = default;

std::unique_ptr<pelk_channel_view> pelk_channel_window::create_channel(const std::string& name,
                                                                       bool is_all) {
  // The callbacks keep a copy of the name and look the channel up on each press, so they hold no
  // pointer that could go stale. If the name is gone, find returns null and the click is ignored.
  auto* tab = new pelk_channel_button(
      parent_, name.c_str(), [this, name] { logic_.click_tab(logic_.find(name.c_str())); },
      [this, name] { logic_.click_page_box(logic_.find(name.c_str())); });
  // Child windows start out shown, so both are hidden until the logic has placed them and asks for
  // them.
  tab->Show(false);
  auto* display = new pelk_channel_display(parent_, displays_, tooltip_text(name), tab);
  display->Show(false);
  if (pelk_main_font) display->set_font(*pelk_main_font);
  if (is_all) {
    tab->SetToolTip("Display of all channels combined.");
    display->SetToolTip("Display of all channels combined.");
    display->add_text(" \nTabbed display for all channels combined.\n");
  } else {
    const wxString tip = wxString::Format("Tabbed display for channel '%s'.", tooltip_text(name));
    tab->SetToolTip(tip);
    display->SetToolTip(tip);
    display->add_text(" \nTabbed display for channel '");
    display->add_text(name.c_str());
    display->add_text("'\n");
  }
  return std::make_unique<view>(tab, display);
}

void pelk_channel_window::show_placeholder(bool shown) {
  placeholder_tab_->Show(shown);
  placeholder_display_->Show(shown);
}

void pelk_channel_window::place_placeholder(const pelk_rect& tab, const pelk_rect& display) {
  placeholder_tab_->set_size(tab.width, tab.height);
  placeholder_tab_->Move(tab.x, tab.y);
  placeholder_display_->set_dimensions(display.x, display.y, display.width, display.height);
}

void pelk_channel_window::show_page_button(bool shown) { page_button_->Show(shown); }

void pelk_channel_window::place_page_button(const pelk_rect& r) {
  page_button_->set_dimensions(r.x, r.y, r.width, r.height);
}

void pelk_channel_window::set_page_button_down(bool down) {
  page_button_->set_state(down ? pelk_image_button::STATE_DOWN : pelk_image_button::STATE_UP);
}

void pelk_channel_window::measure_probe(int* width, int* height) {
  button_glyphs().GetTextExtent(probe_text, width, height);
}

void pelk_channel_window::set_font(pelk_font& font) {
  // The casts hold because create_channel builds no other kind of view. Only existing displays are
  // reached; a channel created later starts with pelk_main_font.
  for (const auto& c : logic_.channels())
    if (c->view) static_cast<view*>(c->view.get())->display()->set_font(font);
  placeholder_display_->set_font(font);
}

void pelk_channel_window::rebuild_buttons() {
  // Page boxes are redrawn through their tabs. Positions are left alone: a changed button font
  // affects tab widths only at the next layout, which measures the probe again.
  for (const auto& c : logic_.channels())
    if (c->view) static_cast<view*>(c->view.get())->tab()->rebuild_images();
  placeholder_tab_->rebuild_images();
  page_button_->rebuild_images();
}

// Null when the page in view has no channel; the callers below then turn to the placeholder.
pelk_channel_display* pelk_channel_window::current_display() const {
  const pelk_channel_logic::channel* c = logic_.current();
  return c && c->view ? static_cast<view*>(c->view.get())->display() : nullptr;
}

bool pelk_channel_window::is_following() const {
  if (pelk_channel_display* d = current_display()) return d->is_following() != 0;
  return placeholder_display_->is_following() != 0;
}

void pelk_channel_window::set_following(bool follow) {
  pelk_ansi_display* d = current_display();
  if (!d) d = placeholder_display_;
  if (follow) d->follow_output();
  else d->stop_following();
}

void pelk_channel_window::clear_selection() {
  pelk_ansi_display* d = current_display();
  if (!d) d = placeholder_display_;
  if (d->text()) d->text()->clear_selection();
}

pelk_channel_button* pelk_channel_window::tab_of(const char* name) const {
  const pelk_channel_logic::channel* c = logic_.find(name);
  return c && c->view ? static_cast<view*>(c->view.get())->tab() : nullptr;
}

pelk_channel_display* pelk_channel_window::display_of(const char* name) const {
  const pelk_channel_logic::channel* c = logic_.find(name);
  return c && c->view ? static_cast<view*>(c->view.get())->display() : nullptr;
}
