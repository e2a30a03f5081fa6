// Saving the scrollback: the render list written through the log export's
// fixed buffer, piece by piece as the store holds it, so a run is written
// whole however long it is and nothing is copied on the way.
#include <ctime>
#include <memory>
#include <new>

#include "display/ansi_display_core.h"
#include "display/log_export.h"
#include "support/debug_log.h"

int pelk_ansi_display_core::export_log(const char* path, int format) {
  // The writer holds a 64 KiB buffer: on the heap, not the window's stack.
  std::unique_ptr<pelk_log_export> out(new (std::nothrow) pelk_log_export);
  if (!out) return 0;
  char date[64] = "";
  const time_t now = time(nullptr);
  struct tm local;
  // The C library's fixed English form, whatever the locale.
  if (!localtime_r(&now, &local) || !asctime_r(&local, date)) date[0] = 0;
  if (!out->open(path, format, date)) {
    if (debug_level >= 1)
      debug_log("export_log() - unable to create a file beside '%s'.\n", path ? path : "");
    return 0;
  }
  if (!render_list_.pending_empty()) rerender_flush();
  bool open_run = false;
  render_list_.for_each_piece(
      false, [&](const pelk_render_node& node, const char* text, int n, bool first) {
        if (first) {
          if (open_run) out->end_run();
          out->begin_run(node.code, node.attributes);
          open_run = true;
        }
        out->write_text(text, (size_t)n);
      });
  if (open_run) out->end_run();
  if (!out->commit()) {
    if (debug_level >= 1)
      debug_log("export_log() - writing '%s' failed; the file was left as it was.\n", path);
    return 0;
  }
  return 1;
}
