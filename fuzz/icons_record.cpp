// "icons" payloads into the status bar, then its picture and tooltips.
#include "fuzz/panel_fuzz.h"
#include "panels/bitmap.h"
#include "panels/status_bar_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel_fuzz_input in(data, size);
  pelk_status_bar_core bar;
  // One bar takes the records in turn, so a later one acts on the state left by the earlier ones;
  // an empty payload still gives one call with an empty string.
  for_each_record(in.payload, [&](const char* record) { bar.set_icons(record); });
  for (int i = 0; i < pelk_status_bar_core::icon_count; i++)
    if (bar.icon(i) != 0 && bar.icon(i) != 1) __builtin_trap();
  bar.compute_layout(in.width, in.height, fuzz_font());
  pelk_bitmap strip(in.width, in.height), lock(21, 21), icon(17, 17);
  const pelk_bitmap* icons[5] = {&icon, &icon, &icon, &icon, &icon};
  bar.paint(strip, fuzz_font(), true, lock, icons, 15, pelk_flash_counter());
  // Starts and ends one pixel outside the strip, so both misses are tried.
  for (int x = -1; x <= in.width; x++) bar.tooltip_at(x, false);
  return 0;
}
