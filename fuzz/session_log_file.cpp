// A day file of the session log as an earlier run (or a kill, or a power
// loss) left it: the log opens it to append, mends a torn end and writes a
// line. The first byte picks the format; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/session_log.h"
#include "display/log_export.h"
#include "fuzz_support.h"

namespace {

struct fixed_clock : pelk_log_clock {
  int64_t wall_seconds() override { return 1800000000; }  // 2027-01-15, midday UTC
  int64_t steady_ms() override { return 0; }
};

struct quiet_host : pelk_session_log_host {
  int messages = 0;
  void log_message(const char*) override { messages++; }
};

std::string read_all(const std::string& path) {
  std::string out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
  fclose(f);
  return out;
}

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && !s.compare(s.size() - end.size(), end.size(), end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::quiet_logs();
    setenv("TZ", "UTC", 1);
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const bool html = data[0] & 1;
  const std::string before(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string folder = fuzz::scratch_dir() + "/logs";
  const std::string dir = folder + "/Fuzz";
  mkdir(folder.c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  const std::string path = dir + (html ? "/2027-01-15.html" : "/2027-01-15.txt");
  fuzz::write_whole_file(path, before);

  fixed_clock clock;
  quiet_host host;
  {
    pelk_session_log log(host, clock);
    log.set_folder(folder);
    log.configure(true, html ? pelk_session_log::format_html : pelk_session_log::format_text,
                  "Fuzz");
    pelk_line_assembler tap;
    tap.add_listener(&log);
    tap.add("appended\n", 9, 0xa0a0a0, 0, pelk_origin_server);
    log.configure(false, 0, "Fuzz");
  }
  const std::string after = read_all(path);
  if (host.messages) {
    // Refused (not a log page): the file is left as it was.
    if (after != before) abort();
  } else if (html) {
    // What was there is kept up to its closing lines or its last whole
    // line, the new line follows, then the closing lines; a whole page
    // stays whole.
    const std::string line = "<span class=\"white\">appended</span>\n";
    if (!ends_with(after, line + pelk_log_html_foot)) abort();
    const std::string body = after.substr(0, after.size() - pelk_log_html_foot_length);
    const size_t kept = body.size() - line.size();
    if (before.empty()) {
      // A new page of the log's own.
      if (pelk_log_whole_html(body.data(), body.size(), true) != (int64_t)body.size()) abort();
    } else if (kept > before.size() || before.compare(0, kept, body, 0, kept) != 0) {
      abort();
    } else if (ends_with(before, pelk_log_html_foot)) {
      if (kept != before.size() - pelk_log_html_foot_length) abort();
      const std::string old_body = before.substr(0, kept);
      const bool was_whole =
          pelk_log_whole_html(old_body.data(), old_body.size(), true) == (int64_t)old_body.size();
      if (was_whole && pelk_log_whole_html(body.data(), body.size(), true) != (int64_t)body.size())
        abort();
    }
  } else {
    // The text's whole lines are kept, the new line follows.
    if (!ends_with(after, "appended\n")) abort();
    const size_t kept = after.size() - 9;
    if (before.compare(0, kept, after, 0, kept) != 0) abort();
    if (kept && after[kept - 1] != '\n') abort();
  }
  unlink(path.c_str());
  return 0;
}
