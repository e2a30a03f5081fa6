// "skystate" payloads into the status bar and the sky, then the strip's
// layout and picture and the sky's.
#include "fuzz/panel_fuzz.h"
#include "panels/bitmap.h"
#include "panels/status_bar_core.h"

namespace {
// Fixed values in place of random ones give the same stars on every run, so a failing input can be
// replayed.
int fixed_below(int n) { return n / 2; }
float fixed_unit() { return 0.25f; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel_fuzz_input in(data, size);
  pelk_status_bar_core bar;
  pelk_sky sky;
  sky.generate_stars(fixed_below, fixed_unit);
  for_each_record(in.payload, [&](const char* record) {
    const pelk_sky_record r = pelk_status_bar_core::parse_sky(record);
    // A rejected record changes neither the bar nor the sky, so both keep what the last valid one
    // set.
    if (!r.valid) return;
    // Minutes of a day: 24 * 60 - 1 = 1439.
    if (r.state.minute < 0 || r.state.minute > 1439) __builtin_trap();
    bar.set_time(r.time_text);
    sky.set_state(r.state);
  });
  bar.compute_layout(in.width, in.height, fuzz_font());
  pelk_bitmap strip(in.width, in.height), lock(21, 21), icon(17, 17);
  const pelk_bitmap* icons[5] = {&icon, &icon, &icon, &icon, &icon};
  bar.paint(strip, fuzz_font(), false, lock, icons, 15, pelk_flash_counter());
  const pelk_status_bar_layout& l = bar.layout();
  // The sky's size comes from the layout, so compute_layout must have run before this.
  pelk_bitmap picture(l.sky_width, l.sky_height);
  sky.paint(picture);
  return 0;
}
