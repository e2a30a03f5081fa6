// What the hardening tests measure on the running client: whether its
// window still answers (the toolkit's reply to _NET_WM_PING, timed by the
// window_ping tool), its memory, and the end of files too large to re-read
// every poll (the transcript of a flood, the debug log).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace probes {

// Round trip of one ping in ms; -1 when the window did not answer within
// timeout_ms, -2 when the tool could not ask.
double window_ping_ms(const std::string& window, int timeout_ms = 5000);

// Resident memory of a process in KiB (VmRSS), or -1.
long rss_kb(pid_t pid);

// The last bytes of a file (all of it when shorter).
std::string file_tail(const std::string& path, size_t bytes);
// Polls the last bytes of a file until text shows up there.
bool wait_in_tail(const std::string& path, const std::string& text, int timeout_ms,
                  size_t bytes = 65536);

// Pings the window and reads the client's memory in the background, about
// every interval_ms, until stop().
class monitor {
 public:
  monitor(const std::string& window, pid_t pid, int interval_ms = 200);
  ~monitor();
  void stop();
  // Slowest answer in ms (a missed ping counts as its timeout); -2 when no
  // ping could be sent at all.
  double worst_ping_ms() const { return worst_ping_; }
  int pings() const { return pings_; }
  int missed() const { return missed_; }
  long peak_rss_kb() const { return peak_rss_; }

 private:
  void run(std::string window, pid_t pid, int interval_ms);
  std::atomic<bool> stop_{false};
  std::atomic<double> worst_ping_{-2};
  std::atomic<int> pings_{0};
  std::atomic<int> missed_{0};
  std::atomic<long> peak_rss_{-1};
  std::thread thread_;
};

}  // namespace probes
