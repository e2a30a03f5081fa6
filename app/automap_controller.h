// The main frame's automap: the map display and its own "Vornhold Map"
// window, its tags, its placement (docked: an overlay of the main display in
// layout mode 0, a child of the frame in modes 1 and 2; or in its window),
// the automap toggle with its menu items, the map sizes. It is the map's
// host (pelk_automap_host).
#pragma once

#include <memory>

#include "app/window_memory.h"
#include "panels/automap_renderer.h"

class wxFrame;
class KxConfig;
class pelk_frame_host;
class pelk_game_session;
struct pelk_frame_windows;
struct pelk_layout;
struct pelk_layout_panels;

class pelk_automap_controller : public pelk_automap_host {
 public:
  pelk_automap_controller(wxFrame& frame, KxConfig& config, pelk_game_session& session,
                          pelk_frame_host& host, const pelk_frame_windows& windows);

  // The map's own window, then the map (the main display's overlay) and
  // its tags.
  void create();
  // Before the frame's members go: the map's windows call its host.
  void destroy();
  // Docked or in its own window, shown by the settings.
  void place();
  // Shown or hidden by the settings; the title follows the connection.
  void show();
  // The map's own window back where the last run left it (its size
  // follows the map), and its place to save.
  void restore_window(const kx_window_record& saved);
  kx_window_record window_record();
  void fill_layout_panels(pelk_layout_panels* panels) const;
  void apply_layout(const pelk_layout& layout);

  // Switches automap_display to value with its check mark, the map-size
  // items, showing and layout.
  void automap_toggle(int value);
  // The same for the server's display commands, which also place the map
  // before showing it and repaint the whole frame afterwards.
  void server_automap_toggle(int value);
  void toggle();
  void map_bigger();
  void map_smaller();
  // The setting's size, brought into the range the map draws.
  void set_automap_size(int size);
  // Menu ids 69 to 75; false for any other id.
  bool on_map_menu(int menu_id);
  // The map-size items are usable only while the map is on.
  void enable_map_menus();

  // --- what the protocol and the fonts ask -----------------------------------------
  void set_combat(int on);
  void set_exits(int exits);
  void clear_map();
  void start_flash();
  void set_fonts();
  // Its title band uses the button font.
  void request_repaint();

  pelk_automap_display* display() const { return automap_display_; }
  pelk_automap_frame* frame() const { return automap_frame_; }

  // --- pelk_automap_host -----------------------------------------------------------
  bool automap_connected() override;
  void automap_command(const char* word) override;
  void automap_focus(wxWindow* window) override;
  void automap_frame_closed() override { automap_toggle(0); }

 private:
  void toggle_to(int value, bool place_first);
  void set_map_scale(int scale);

  wxFrame& frame_;
  KxConfig& config_;
  pelk_game_session& session_;
  pelk_frame_host& host_;
  const pelk_frame_windows& windows_;
  pelk_automap_frame* automap_frame_ = nullptr;
  pelk_automap_display* automap_display_ = nullptr;
  std::unique_ptr<pelk_window_memory> frame_memory_;
};
