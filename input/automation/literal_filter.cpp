#include "input/automation/literal_filter.h"

#include <algorithm>
#include <cstring>

namespace {

struct fold_table {
  unsigned char to[256];
  fold_table() {
    for (int c = 0; c < 256; ++c) to[c] = (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
};
const fold_table fold;

}  // namespace

pelk_literal_filter::pelk_literal_filter() { clear(); }

void pelk_literal_filter::clear() {
  nodes_.assign(1, node());
  std::fill(root_, root_ + 256, -1);
  memset(first_, 0, sizeof(first_));
  seen_.clear();
  stamp_ = 0;
  count_ = 0;
}

int pelk_literal_filter::child_of(int parent, unsigned char byte) const {
  if (parent == 0) return root_[byte];
  for (int c = nodes_[(size_t)parent].child; c >= 0; c = nodes_[(size_t)c].sibling)
    if (nodes_[(size_t)c].byte == byte) return c;
  return -1;
}

int pelk_literal_filter::add(const std::string& literal) {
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
      n.sibling = nodes_[(size_t)at].child;
      nodes_.push_back(n);
      nodes_[(size_t)at].child = next;
      if (at == 0) root_[b] = next;
    }
    at = next;
  }
  if (nodes_[(size_t)at].id < 0) {
    nodes_[(size_t)at].id = count_++;
    seen_.push_back(0);
    const uint32_t key = (uint32_t)fold.to[(unsigned char)literal[0]] << 16 |
                         (uint32_t)fold.to[(unsigned char)literal[1]] << 8 |
                         fold.to[(unsigned char)literal[2]];
    const uint32_t h = hash(key);
    first_[h / 64] |= uint64_t{1} << (h % 64);
  }
  return nodes_[(size_t)at].id;
}

void pelk_literal_filter::scan(const char* text, size_t length, std::vector<int>* found) {
  if (++stamp_ == 0) {
    // After four thousand million lines: start the marks again.
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  if (count_ == 0 || length < min_length) return;
  const unsigned char* t = (const unsigned char*)text;
  uint32_t window = (uint32_t)fold.to[t[0]] << 8 | fold.to[t[1]];
  for (size_t i = 2; i < length; ++i) {
    window = (window << 8 | fold.to[t[i]]) & 0xffffff;
    const uint32_t h = hash(window);
    if (__builtin_expect(first_[h / 64] >> (h % 64) & 1, 0)) walk(t, i - 2, length, found);
  }
}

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
