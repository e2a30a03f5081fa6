// Server lines into the speech queue, with the service's reports, the stop
// key, the re-read keys and clock ticks between them: each input line is a
// line of game text, its first byte also picks what happens after it.
// Checked: what the service is asked to say is valid UTF-8 of at most the
// queue's cap with no control byte, the queue never holds more than its
// cap, and stop leaves nothing waiting.
#include "app/core/speech_queue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

bool valid_utf8(const char* s, size_t n) {
  for (size_t i = 0; i < n;) {
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xe0) != 0xc0 || i + 1 >= n || ((unsigned char)s[i + 1] & 0xc0) != 0x80) return false;
    i += 2;
  }
  return true;
}

struct checking_engine : pelk_speech_engine {
  bool is_ready = true;
  bool accepts = true;
  bool ready() override { return is_ready; }
  bool say(const char* text) override {
    const size_t n = strlen(text);
    if (n == 0 || n > (size_t)pelk_speech_queue::max_text) abort();
    for (size_t i = 0; i < n; ++i)
      if ((unsigned char)text[i] < ' ' || text[i] == 0x7f) abort();
    if (!valid_utf8(text, n)) abort();
    return accepts;
  }
  void cancel() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_logs();
  checking_engine engine;
  pelk_speech_queue queue(engine);
  const std::string input(reinterpret_cast<const char*>(data), size);
  int64_t now = 0;
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    queue.add_line(input.data() + start, (int)(end - start));
    const unsigned char pick = start < input.size() ? (unsigned char)input[start] : 0;
    start = end + 1;
    switch (pick % 8) {
      case 0: queue.finished(); break;
      case 1: queue.stop(); break;
      case 2: queue.reread(pick % 12); break;
      case 3: engine.is_ready = !engine.is_ready; break;
      case 4: engine.accepts = !engine.accepts; break;
      default: break;
    }
    now += pick * 100;
    queue.tick(now);
    if (queue.pending() > pelk_speech_queue::max_pending) abort();
    if (pick % 8 == 1 && (queue.pending() != 0 || queue.skipped() != 0 || queue.speaking()))
      abort();
    for (int n = 1; n <= queue.recent_lines(); ++n)
      if (!queue.recent(n) || strlen(queue.recent(n)) == 0) abort();
  }
  return 0;
}
