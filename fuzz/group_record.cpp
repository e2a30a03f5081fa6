// "group" payloads into the group display, then its height, the row under
// every line and its picture in both placements.
#include "fuzz/panel_fuzz.h"
#include "panels/bitmap.h"
#include "panels/group_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  panel_fuzz_input in(data, size);
  pelk_group g;
  g.measure(fuzz_font());
  for_each_record(in.payload, [&](const char* record) { g.update(record); });
  if (int(g.rows().size()) > pelk_group::max_rows) __builtin_trap();
  const int h = g.preferred_height();
  if (h < 1) __builtin_trap();
  pelk_bitmap b(in.width, h < 2000 ? h : 2000);
  for (int placement = 1; placement <= 2; placement++)
    for (int style = 0; style <= 2; style++)
      g.paint(b, fuzz_font(), placement, style, style & 1, pelk_color(48, 48, 192));
  for (int y = -1; y <= h && y < 2000; y++) g.row_at(y);
  return 0;
}
