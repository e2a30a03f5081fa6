// The "window_create" record and what a popup makes of its name: the parse,
// the clamped sizes, the menu label and the saved-name check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "panels/popup_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The dispatcher hands over terminated text.
  const std::string payload(reinterpret_cast<const char*>(data), size);
  pelk_popup_definition d;
  if (pelk_parse_popup_definition(payload.c_str(), &d) != PELK_POPUP_OK) return 0;
  if (d.columns < 1 || d.columns > pelk_popup_definition::max_columns) __builtin_trap();
  if (d.rows < 1 || d.rows > pelk_popup_definition::max_rows) __builtin_trap();
  if (d.command.size() > size_t(pelk_popup_definition::max_command)) __builtin_trap();
  int w = 0, h = 0;
  pelk_popup_client_size(d.columns, d.rows, 512, 512, &w, &h);
  if (w <= 0 || h <= 0) __builtin_trap();
  // No lone '&' and no control byte may reach a menu label.
  const std::string label = pelk_popup_menu_label(d.name);
  for (size_t i = 0; i < label.size(); i++) {
    if (static_cast<unsigned char>(label[i]) < 32) __builtin_trap();
    if (label[i] == '&' && (i + 1 >= label.size() || label[++i] != '&')) __builtin_trap();
  }
  pelk_popup_list list;
  list.add(d.name, d.menuonly, 94, 1);
  if (list.at_index(1) == nullptr || list.add(d.name, !d.menuonly, 95, 2)) __builtin_trap();
  pelk_correct_popup_position(d.columns * -7, d.rows * 99, w, 640, 480);
  (void)pelk_popup_name_saveable(d.name);
  return 0;
}
