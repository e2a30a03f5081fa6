/*
 * Builds a trie of folded literals and finds which of them begin at some position of a text. add
 * grows the trie and records each new literal's start twice: as a bit in a hash table of three
 * bytes and as a coarser two-byte pair. scan picks a loop by the number of pairs, the block length
 * available and the processor, and the loops use those records to rule positions out cheaply.
 * Positions that survive go to walk, which decides by the trie and marks each id with the current
 * stamp so that it is reported once per scan.
 */
#include "input/automation/literal_filter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PELK_WIDE_SCAN 1
#endif

namespace {

// Index it with unsigned char: a plain char of 128 or above may be negative and would read before
// the table. 'A' (65) becomes 97, while '[' (91) stays 91.
struct fold_table {
  unsigned char to[256];
  fold_table() {
    for (int c = 0; c < 256; ++c) to[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
};
const fold_table fold;

}  // namespace

pelk_literal_filter::pelk_literal_filter() {
#if defined(PELK_WIDE_SCAN)
  // Decides at run time whether scan_starts may enter the AVX2 loop, whose instructions would
  // fault on a processor without them. clear leaves this value alone.
  wide_ = __builtin_cpu_supports("avx2");
#endif
  clear();
}

void pelk_literal_filter::clear() {
  // The root stays at index 0, which child_of relies on to choose the direct table over the
  // sibling list.
  nodes_.assign(1, node());
  std::fill(root_, root_ + 256, -1);
  memset(first_, 0, sizeof(first_));
  pairs_ = 0;
  seen_.clear();
  stamp_ = 0;
  count_ = 0;
}

// The byte must be folded already, since the trie stores folded bytes only. Below the root the
// cost grows with the number of siblings; the root, tried most often, is a single lookup.
int pelk_literal_filter::child_of(int parent, unsigned char byte) const {
  if (parent == 0) return root_[byte];
  for (int c = nodes_[(size_t)parent].child; c >= 0; c = nodes_[(size_t)c].sibling)
    if (nodes_[(size_t)c].byte == byte) return c;
  return -1;
}

int pelk_literal_filter::add(const std::string& literal) {
  // This check also makes the reads of literal[0] to literal[2] below valid.
  if (literal.size() < min_length) return -1;
  const size_t length = std::min(literal.size(), max_length);
  int at = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char b = fold.to[(unsigned char)literal[i]];
    int next = child_of(at, b);
    if (next < 0) {
      next = (int)nodes_.size();
      node n;
      n.byte = b;
      // The new node goes to the head of its parent's child list. Nodes refer to each other by
      // index because push_back may move the whole vector.
      n.sibling = nodes_[(size_t)at].child;
      nodes_.push_back(n);
      nodes_[(size_t)at].child = next;
      if (at == 0) root_[b] = next;
    }
    at = next;
  }
  // A literal can end at an inner node: "abc" added after "abcd" creates no node but still gets
  // its own id. One that ends where an earlier one did returns the earlier id and leaves the
  // tables unchanged.
  if (nodes_[(size_t)at].id < 0) {
    nodes_[(size_t)at].id = count_++;
    seen_.push_back(0);
    // The first byte is the highest, so "The" gives 0x746865. The scan loops must pack their three
    // bytes in the same order, or the bit set here would be missed.
    const uint32_t key = (uint32_t)fold.to[(unsigned char)literal[0]] << 16 |
                         (uint32_t)fold.to[(unsigned char)literal[1]] << 8 |
                         fold.to[(unsigned char)literal[2]];
    const uint32_t h = hash(key);
    // Two keys may share a bit, which costs a needless walk but never loses a literal.
    first_[h / 64] |= uint64_t{1} << (h % 64);
    // The first two bytes with bit 5 set: a coarser folding (it also joins
    // some signs), which the walk then settles.
    const unsigned char a = (unsigned char)(literal[0] | 0x20);
    const unsigned char b = (unsigned char)(literal[1] | 0x20);
    bool known = false;
    for (int k = 0; k < pairs_ && k < max_pairs; ++k) known |= pair_[k][0] == a && pair_[k][1] == b;
    if (!known) {
      // pairs_ keeps counting when the array is full. A value above max_pairs tells scan that
      // pair_ is incomplete and that it must use the three-byte table instead.
      if (pairs_ < max_pairs) {
        pair_[pairs_][0] = a;
        pair_[pairs_][1] = b;
      }
      ++pairs_;
    }
  }
  return nodes_[(size_t)at].id;
}

void pelk_literal_filter::scan(const char* text, size_t length, std::vector<int>* found) {
  if (++stamp_ == 0) {
    // After four thousand million lines: start the marks again.
    std::fill(seen_.begin(), seen_.end(), 0);
    // Zero is the mark of an id not yet found, so a scan must not run with that stamp.
    stamp_ = 1;
  }
  if (count_ == 0 || length < min_length) return;
  const unsigned char* t = (const unsigned char*)text;
  size_t start = 0;
#if defined(__SSE2__)
  if (pairs_ <= max_pairs) {
    // Few distinct starts: sixteen positions at a time are compared with
    // each start's first two bytes; only the positions that agree are
    // walked. The count of starts is fixed per instance of the loop, so
    // the starts stay in registers.
    switch (pairs_) {
#define PELK_PAIRS(n) \
  case n: scan_starts<n>(t, length, found); return;
      PELK_PAIRS(1)
      PELK_PAIRS(2)
      PELK_PAIRS(3)
      PELK_PAIRS(4)
      PELK_PAIRS(5)
      PELK_PAIRS(6)
      PELK_PAIRS(7)
      PELK_PAIRS(8)
      PELK_PAIRS(9)
      PELK_PAIRS(10)
      PELK_PAIRS(11)
      PELK_PAIRS(12)
      PELK_PAIRS(13)
      PELK_PAIRS(14)
      PELK_PAIRS(15)
      PELK_PAIRS(16)
#undef PELK_PAIRS
      default: break;
    }
  }
#endif
  // Each position left against the bit table of first three bytes.
  if (length - start < min_length) return;
  uint32_t window = (uint32_t)fold.to[t[start]] << 8 | fold.to[t[start + 1]];
  for (size_t i = start + 2; i < length; ++i) {
    // The mask drops the byte that has left the window, keeping the 24 bits that add hashed. With
    // i on the third byte, the candidate starts at i - 2.
    window = (window << 8 | fold.to[t[i]]) & 0xffffff;
    const uint32_t h = hash(window);
    if (__builtin_expect(first_[h / 64] >> (h % 64) & 1, 0)) walk(t, i - 2, length, found);
  }
}

#if defined(__SSE2__)
template <int pairs>
void pelk_literal_filter::scan_pairs(const unsigned char* t, size_t length, size_t valid,
                                     std::vector<int>* found) {
  const __m128i bit5 = _mm_set1_epi8(0x20);
  __m128i first[pairs];
  __m128i second[pairs];
  for (int k = 0; k < pairs; ++k) {
    first[k] = _mm_set1_epi8((char)pair_[k][0]);
    second[k] = _mm_set1_epi8((char)pair_[k][1]);
  }
  size_t start = 0;
  unsigned skip = 0;
  for (;;) {
    // The second load is one byte further on, so lane n compares bytes n and n + 1 of the block.
    // Each step therefore reads 17 bytes for 16 positions.
    const __m128i v0 = _mm_or_si128(_mm_loadu_si128((const __m128i*)(t + start)), bit5);
    const __m128i v1 = _mm_or_si128(_mm_loadu_si128((const __m128i*)(t + start + 1)), bit5);
    __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(v0, first[0]), _mm_cmpeq_epi8(v1, second[0]));
    for (int k = 1; k < pairs; ++k)
      hit = _mm_or_si128(
          hit, _mm_and_si128(_mm_cmpeq_epi8(v0, first[k]), _mm_cmpeq_epi8(v1, second[k])));
    // Clears the lowest skip bits, the positions an overlapping last block shares with the one
    // before.
    const unsigned bits = (unsigned)_mm_movemask_epi8(hit) >> skip << skip;
    for (unsigned b = bits; b; b &= b - 1) {
      // The bit table of first three bytes settles most before a walk.
      const size_t p = start + (size_t)__builtin_ctz(b);
      // Bits come in rising order, so later ones are out of range too. In a padded short line, a
      // zero byte with bit 5 set looks like a blank and can agree with a pair; this stops it.
      if (p + 2 >= valid) break;
      const uint32_t h = hash((uint32_t)fold.to[t[p]] << 16 | (uint32_t)fold.to[t[p + 1]] << 8 |
                              fold.to[t[p + 2]]);
      if (first_[h / 64] >> (h % 64) & 1) walk(t, p, valid, found);
    }
    // With 40 bytes, the blocks start at 0, 16 and 23. The last covers 23 to 38, and skip is 9
    // because 23 to 31 are done. If no position beyond the block has three bytes left, the loop
    // ends.
    if (start + 16 + 17 <= length) {
      start += 16;
    } else if (start + 16 + 2 < length) {
      // The rest in one block that ends with the line, its first positions
      // done already.
      skip = (unsigned)(start + 16 - (length - 17));
      start = length - 17;
    } else {
      return;
    }
  }
}

#if defined(PELK_WIDE_SCAN)
// The same as scan_pairs, thirty-two positions a step, for lines of 33
// bytes and more on processors that have the wider registers.
template <int pairs>
__attribute__((target("avx2"))) void pelk_literal_filter::scan_pairs_wide(const unsigned char* t,
                                                                          size_t length,
                                                                          std::vector<int>* found) {
  const __m256i bit5 = _mm256_set1_epi8(0x20);
  __m256i first[pairs];
  __m256i second[pairs];
  for (int k = 0; k < pairs; ++k) {
    first[k] = _mm256_set1_epi8((char)pair_[k][0]);
    second[k] = _mm256_set1_epi8((char)pair_[k][1]);
  }
  size_t start = 0;
  unsigned skip = 0;
  for (;;) {
    const __m256i v0 = _mm256_or_si256(_mm256_loadu_si256((const __m256i*)(t + start)), bit5);
    const __m256i v1 = _mm256_or_si256(_mm256_loadu_si256((const __m256i*)(t + start + 1)), bit5);
    __m256i hit =
        _mm256_and_si256(_mm256_cmpeq_epi8(v0, first[0]), _mm256_cmpeq_epi8(v1, second[0]));
    for (int k = 1; k < pairs; ++k)
      hit = _mm256_or_si256(
          hit, _mm256_and_si256(_mm256_cmpeq_epi8(v0, first[k]), _mm256_cmpeq_epi8(v1, second[k])));
    // The cast matters here: bit 31 can be set, and shifting a negative int right would copy the
    // sign into the upper bits. skip is at most 30.
    const unsigned bits = (unsigned)_mm256_movemask_epi8(hit) >> skip << skip;
    for (unsigned b = bits; b; b &= b - 1) {
      const size_t p = start + (size_t)__builtin_ctz(b);
      if (p + 2 >= length) break;
      const uint32_t h = hash((uint32_t)fold.to[t[p]] << 16 | (uint32_t)fold.to[t[p + 1]] << 8 |
                              fold.to[t[p + 2]]);
      if (first_[h / 64] >> (h % 64) & 1) walk(t, p, length, found);
    }
    // The same stepping with 33 bytes read per block: for 70 bytes the starts are 0, 32 and 37,
    // the last with skip 27, so that it resumes at 64.
    if (start + 32 + 33 <= length) {
      start += 32;
    } else if (start + 32 + 2 < length) {
      skip = (unsigned)(start + 32 - (length - 33));
      start = length - 33;
    } else {
      return;
    }
  }
}
#endif

template <int pairs>
void pelk_literal_filter::scan_starts(const unsigned char* t, size_t length,
                                      std::vector<int>* found) {
#if defined(PELK_WIDE_SCAN)
  // 33 is the least a wide block reads, and 17 below is the least for a narrow one; a shorter text
  // would be read past its end.
  if (wide_ && length >= 33) {
    scan_pairs_wide<pairs>(t, length, found);
    return;
  }
#endif
  if (length >= 17) {
    scan_pairs<pairs>(t, length, length, found);
    return;
  }
  // A short line in one block, from a copy with room after it.
  unsigned char room[17] = {};
  memcpy(room, t, length);
  // The block length is the padded 17, while the real length goes in as valid so that no match
  // uses the padding.
  scan_pairs<pairs>(room, sizeof(room), length, found);
}
#endif

// Follows the trie until no child fits or the text ends, reporting ids on the way: at "abcd" both
// "abc" and "abcd" are found in one walk. Ids are appended in the order they are met, not sorted.
void pelk_literal_filter::walk(const unsigned char* t, size_t from, size_t length,
                               std::vector<int>* found) {
  int at = 0;
  for (size_t j = from; j < length; ++j) {
    at = child_of(at, fold.to[t[j]]);
    if (at < 0) return;
    const int id = nodes_[(size_t)at].id;
    if (id >= 0 && seen_[(size_t)id] != stamp_) {
      seen_[(size_t)id] = stamp_;
      found->push_back(id);
    }
  }
}
