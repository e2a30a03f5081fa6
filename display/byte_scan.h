// Finding runs of plain text, the bulk of what the scrollback receives, so
// they are copied whole instead of byte by byte.
#pragma once

#include <cstddef>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Length of the leading run of p[0..n) whose bytes all lie in [low, high];
// low >= 1 and high <= 0x7F.
inline size_t display_run_length(const unsigned char* p, size_t n, unsigned char low,
                                 unsigned char high) {
  size_t i = 0;
#ifdef __SSE2__
  // Signed compares: bytes >= 0x80 are negative, so they fall below low.
  const __m128i below = _mm_set1_epi8((char)(low - 1));
  const __m128i top = _mm_set1_epi8((char)high);
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i inside = _mm_andnot_si128(_mm_cmpgt_epi8(v, top), _mm_cmpgt_epi8(v, below));
    unsigned mask = (unsigned)_mm_movemask_epi8(inside);
    if (mask != 0xFFFFu) return i + (size_t)__builtin_ctz(~mask);
  }
#endif
  while (i < n && p[i] >= low && p[i] <= high) i++;
  return i;
}

// display_run_length that also copies the run to out, in the same pass:
// out must have room for n bytes (whole 16-byte loads are stored, so the
// bytes after the run, up to n, may be overwritten too).
inline size_t display_copy_run(const unsigned char* p, size_t n, unsigned char low,
                               unsigned char high, char* out) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i below = _mm_set1_epi8((char)(low - 1));
  const __m128i top = _mm_set1_epi8((char)high);
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    __m128i inside = _mm_andnot_si128(_mm_cmpgt_epi8(v, top), _mm_cmpgt_epi8(v, below));
    unsigned mask = (unsigned)_mm_movemask_epi8(inside);
    if (mask != 0xFFFFu) return i + (size_t)__builtin_ctz(~mask);
  }
#endif
  for (; i < n && p[i] >= low && p[i] <= high; i++) out[i] = (char)p[i];
  return i;
}

// Whether p[0..n) passes into the scrollback unchanged (no NUL, tab or
// byte >= 0x80); *after_line_end is one past its last '\n' or '\r', or
// null when it has none. One pass, 16 bytes at a time.
inline bool display_unchanged_text(const unsigned char* p, size_t n,
                                   const unsigned char** after_line_end) {
  *after_line_end = nullptr;
  size_t i = 0;
  for (;;) {
    i += display_run_length(p + i, n - i, 0x0E, 0x7F);
    if (i == n) return true;
    const unsigned char c = p[i++];
    if (c == '\n' || c == '\r') *after_line_end = p + i;
    else if (c == 0 || c == '\t' || c >= 0x80) return false;
  }
}
