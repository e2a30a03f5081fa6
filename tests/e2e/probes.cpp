/*
 * Measures a running client from outside: a ping tool times its window, /proc gives its memory,
 * and the ends of files are read afresh on each poll. The monitor's thread repeats the first two
 * and keeps the extremes in atomics, so its getters can be read while it runs. Destroying the
 * monitor stops and joins that thread.
 */
#include "probes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace probes {

double window_ping_ms(const std::string& window, int timeout_ms) {
  std::string out;
  int status = e2e::run_tool({VH_E2E_WINDOW_PING, window, "1", "0", std::to_string(timeout_ms)},
                             &out, timeout_ms + 5000);
  if (status == 1) return -1;
  if (status != 0) return -2;
  return atof(out.c_str());
}

long rss_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
  return -1;
}

std::string file_tail(const std::string& path, size_t bytes) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string out;
  if (fseeko(f, 0, SEEK_END) == 0) {
    off_t size = ftello(f);
    // With bytes 65536, a file of 100000 is read from offset 34464.
    off_t from = size > (off_t)bytes ? size - (off_t)bytes : 0;
    if (fseeko(f, from, SEEK_SET) == 0) {
      out.resize((size_t)(size - from));
      // Shrinks to what was really read, should the file have been cut meanwhile.
      out.resize(fread(&out[0], 1, out.size(), f));
    }
  }
  fclose(f);
  return out;
}

bool wait_in_tail(const std::string& path, const std::string& text, int timeout_ms, size_t bytes) {
  return e2e::wait_until([&] { return file_tail(path, bytes).find(text) != std::string::npos; },
                         timeout_ms);
}

// thread_ is declared last, so the atomics are initialised before run() uses them.
monitor::monitor(const std::string& window, pid_t pid, int interval_ms)
    : thread_(&monitor::run, this, window, pid, interval_ms) {}

monitor::~monitor() { stop(); }

// Waits out the ping and sleep in progress; a second call finds nothing to join.
void monitor::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void monitor::run(std::string window, pid_t pid, int interval_ms) {
  const int timeout_ms = 5000;
  while (!stop_) {
    long rss = rss_kb(pid);
    if (rss > peak_rss_) peak_rss_ = rss;
    double ms = window_ping_ms(window, timeout_ms);
    if (ms != -2) {
      pings_++;
      if (ms < 0) {
        missed_++;
        ms = timeout_ms;
      }
      if (ms > worst_ping_) worst_ping_ = ms;
    }
    // The sampling period (not a wait for something to happen).
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
}

}  // namespace probes
