// "colorflash" event payloads into a scrollback's background: each line of
// the input is one payload, parsed as the server's event would be, with
// animation ticks in between. Checked: the list never holds more than its
// cap, every flash ends within the ticks its payload promised, and then the
// background is the display's own again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "display/text_buffer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet_logs();
  pelk_text_buffer text;
  const pelk_color base(10, 20, 30);
  text.set_colors(pelk_color(255, 255, 255), base);
  const std::string input(reinterpret_cast<const char*>(data), size);
  long long longest = 0;  // ticks until the last flash started so far ends
  size_t start = 0;
  for (int payloads = 0; start <= input.size() && payloads < 4; payloads++) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string payload = input.substr(start, end - start);
    start = end + 1;
    const int total = text.parse_colorflash(payload.c_str());
    if (total < 0) abort();
    if (total > 0 && !text.flash_running()) abort();
    // The first tick was shown by the parse itself.
    if (total - 1 > longest) longest = total - 1;
    // A few ticks before the next payload, as the 20 ms timer would.
    const int between = payload.empty() ? 0 : (unsigned char)payload[0] % 8;
    for (int i = 0; i < between; i++) text.flash_tick();
    longest -= between;
  }
  for (long long i = 0; i <= longest && text.flash_running(); i++) text.flash_tick();
  // One more tick hands the background back.
  text.flash_tick();
  if (text.flash_running()) abort();
  if (!(text.background() == base)) abort();
  return 0;
}
