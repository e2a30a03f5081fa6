// The vitals display's records: parsed one after another into one display,
// which is then laid out and painted at the size the input chooses.
#pragma once

#include "fuzz/panel_fuzz.h"
#include "panels/bitmap.h"
#include "panels/vitals.h"

template <typename F>
int fuzz_vitals(const uint8_t* data, size_t size, F&& update) {
  panel_fuzz_input in(data, size);
  pelk_vitals v;
  v.set_switches(1, 1, 1);
  for_each_record(in.payload, [&](const char* record) { update(v, record); });
  for (int switches = 1; switches < 8; switches++) {
    v.set_switches(switches & 1, switches & 2, switches & 4);
    v.compute_layout(in.width, in.height, fuzz_font());
    pelk_bitmap b(in.width, in.height);
    v.paint(b, fuzz_font(), 15, pelk_flash_counter());
    v.bar_at(in.width / 2, in.height / 2);
  }
  return 0;
}
