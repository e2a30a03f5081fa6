/*
 * Turns a line of hex colours and durations into timed fades and blends the running fades into one
 * colour. Parsing appends a record to a fixed array, oldest first; each later request for the
 * colour moves every record on by one tick and closes the gaps left by finished ones. Asking for
 * the colour is what makes time pass, so it must happen once per tick.
 */
#include "display/color_flash.h"

#include <algorithm>
#include <cstring>

#include "support/debug_log.h"
#include "support/strings.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An optional sign and digits up to the end of the word; the value is
// clamped to the int range.
bool read_duration(const char* word, int* out) {
  if (!word) return false;
  const char* p = word;
  // A minus sign is accepted: "-5" counts as a number and clamp_duration raises it to 1.
  if (*p == '+' || *p == '-') p++;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') p++;
  if (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return false;
  return parse_int(word, out) != 0;
}

int clamp_duration(int d) { return std::min(std::max(d, 1), pelk_color_flash_list::max_duration); }

}  // namespace

pelk_color GetColorFromHexString(const char* text) {
  // The text may run on into further words, so a short colour such as "FFF 000000 10" passes this
  // test and turns black at the space, which is no hex digit.
  if (!text || strnlen(text, 6) < 6) {
    if (debug_level >= 2) debug_log("pelk_textctrl::GetColorFromHexString() - string too short.\n");
    return pelk_color();
  }
  int value = 0;
  for (int i = 0; i < 6; i++) {
    const int digit = hex_value(text[i]);
    if (digit < 0) {
      if (debug_level >= 2)
        debug_log("pelk_textctrl::GetColorFromHexString() - string doesn't appear to be hex.\n");
      return pelk_color();
    }
    value = value * 16 + digit;
  }
  return pelk_color((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

int pelk_color_flash_list::parse(const char* arguments) {
  if (!arguments) return 0;
  const char* start_word = arguments;
  while (*start_word == ' ' || *start_word == '\t') start_word++;
  const char* target_word = next_arg(start_word);
  const char* duration_word = target_word ? next_arg(target_word) : nullptr;
  if (!*start_word || !target_word || !duration_word) return 0;
  int duration = 0;
  if (!read_duration(duration_word, &duration)) {
    if (debug_level >= 2) debug_log("pelk_textctrl::parse_colorflash() - bad duration.\n");
    return 0;
  }

  // Reached only after the first duration has been read, so a refused line does not push out the
  // oldest flash.
  if (count_ == max_flashes) {
    // The oldest flash makes room for the new one.
    memmove(&flashes_[0], &flashes_[1], sizeof(flash) * (max_flashes - 1));
    count_--;
  }
  flash& f = flashes_[count_++];
  f.current = GetColorFromHexString(start_word);
  f.first = 0;
  f.count = 1;
  f.steps[0] = step{GetColorFromHexString(target_word), clamp_duration(duration), 0};
  // A step of duration d is shown for elapsed 0 to d, which is d + 1 ticks: red from 0 to 255 over
  // 4 gives 0, 63, 127, 191, 255.
  int total = f.steps[0].duration + 1;

  for (const char* word = next_arg(duration_word); word; word = next_arg(word)) {
    const char* target = word;
    const char* length = next_arg(target);
    if (!length || !read_duration(length, &duration)) {
      if (debug_level >= 2)
        debug_log("pelk_textctrl::parse_colorflash() - bad subsequent duration.\n");
      // The steps stored so far stay, and the flash runs with them.
      break;
    }
    word = length;
    if (f.count == max_steps) break;
    f.steps[f.count++] = step{GetColorFromHexString(target), clamp_duration(duration), 0};
    total += clamp_duration(duration) + 1;
  }
  return total;
}

bool pelk_color_flash_list::current_flash_color(pelk_color* out) {
  pelk_color result;
  bool contributed = false;
  int kept = 0;
  for (int i = 0; i < count_; i++) {
    flash& f = flashes_[i];
    // The last target was shown on the tick before, so a flash still counts until the call after
    // its final colour.
    if (f.first >= f.count) continue;  // finished: dropped
    step& s = f.steps[f.first];
    const int d = s.duration;
    const int e = s.elapsed;
    const pelk_color value((f.current.r * (d - e) + s.target.r * e) / d,
                           (f.current.g * (d - e) + s.target.g * e) / d,
                           (f.current.b * (d - e) + s.target.b * e) / d);
    // Here value equals the target exactly, and the next step fades from it.
    if (d - e < 1) {
      f.current = s.target;
      f.first++;
    } else {
      s.elapsed = e + 1;
    }
    result.r = std::max(result.r, value.r);
    result.g = std::max(result.g, value.g);
    result.b = std::max(result.b, value.b);
    contributed = true;
    // Moving records down in order keeps the oldest at index 0, where parse drops it.
    if (kept != i) flashes_[kept] = f;
    kept++;
  }
  count_ = kept;
  if (contributed && out) *out = result;
  return contributed;
}
