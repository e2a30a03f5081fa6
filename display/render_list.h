// The second record of everything a display showed: runs of text with the
// colour, attributes and colour code they arrived in, so the text control
// can be rebuilt (resume, rerender) and exported. The text itself is the
// text buffer's (display/text_store.h): a node is one or more records, each
// a range of the store, so nothing is stored twice.
//
// The node being collected (the interpreter's temp space) is the list's
// pending node: text is added to it as it arrives and flush() closes it.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "display/block_array.h"
#include "display/display_color.h"
#include "display/text_store.h"

// One stored range of a node's text.
struct pelk_render_record {
  uint64_t pos;
  uint32_t length;
  uint32_t style;  // colour, attributes, code and whether a node starts here
};

// A node as readers see it.
struct pelk_render_node {
  pelk_color color;
  int attributes;
  int code;
};

class pelk_render_list : private pelk_text_store_user {
 public:
  explicit pelk_render_list(pelk_text_store* store);
  ~pelk_render_list();
  pelk_render_list(const pelk_render_list&) = delete;
  pelk_render_list& operator=(const pelk_render_list&) = delete;

  // Adds text to the pending node, which takes color, attributes and code
  // when it starts. Returns the store position of the text, or
  // pelk_text_store_user::nothing when it could not be stored (old text
  // is released first while memory is short).
  uint64_t append(const char* text, int length, const pelk_color& color, int attributes, int code);
  // The same with the node's style word made by style_of (a display makes
  // it once per colour, not once per node).
  uint64_t append_styled(const char* text, int length, uint32_t style) {
    // The usual case inline: a node starts, in room already taken.
    if (length > 0 && pending_bytes_ == 0 && store_->has_room((size_t)length) &&
        records_.has_room(1)) {
      const uint64_t pos = store_->append(text, (size_t)length);
      pending_first_ = records_.size();
      records_.push_back({pos, (uint32_t)length, style | first_bit});
      starts_++;
      pending_bytes_ = length;
      return pos;
    }
    return append_any(text, length, style);
  }
  // Style word of 0xRRGGBB rgb, attributes and colour code: the colour,
  // then the attribute and the colour code as small indexes (tables, not
  // switches: the stream's styles change too often for branches to be
  // guessed), then the node-start bit.
  static uint32_t style_of(int rgb, int attributes, int code) {
    constexpr uint8_t attribute_indexes[17] = {0, 0, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 4};
    const uint32_t a = (unsigned)attributes < 17 ? attribute_indexes[attributes] : 0;
    const uint32_t c = code >= 0x31 && code <= 0x37 ? (uint32_t)(code - 0x30) : 0;
    return ((uint32_t)rgb & 0xffffff) | a << 24 | c << 27;
  }
  // The pending node becomes a node of the list.
  void flush() { pending_bytes_ = 0; }
  bool pending_empty() const { return pending_bytes_ == 0; }
  long long pending_bytes() const { return pending_bytes_; }
  std::string pending_text() const;
  void clear();
  // Nodes in the list (the pending one not counted).
  int count() const;
  // Memory taken by the records (the text is counted with the buffer).
  size_t bytes_reserved() const { return records_.bytes_reserved(); }

  // Calls f(node, text, length) for each stored piece of every node in
  // order, the pending one included when with_pending; a node's first piece
  // has first set. f may return bool; false stops.
  template <class F>
  void for_each_piece(bool with_pending, F&& f) const;
  // Calls f(node, text, length, pos) for the text of every node in order,
  // in pieces of at most slice bytes at store position pos. f may add text
  // to the store, which may release the oldest text: the walk goes on with
  // what is left.
  template <class F>
  void replay(size_t slice, F&& f) const;
  // Calls f(node, text) once per node with its whole text (tests, export).
  template <class F>
  void for_each_node(F&& f) const;

 private:
  static pelk_render_node unpack(uint32_t style);
  static constexpr uint32_t first_bit = 1u << 31;

  uint64_t append_any(const char* text, int length, uint32_t style);

  uint64_t oldest_text() const override;
  void release_text_before(uint64_t cut) override;

  pelk_text_store* store_;
  pelk_block_array<pelk_render_record> records_;
  uint32_t front_skip_ = 0;   // bytes of records_[0] already released
  long long starts_ = 0;      // records with first_bit set
  size_t pending_first_ = 0;  // index of the pending node's first record
  long long pending_bytes_ = 0;
};

template <class F>
void pelk_render_list::for_each_piece(bool with_pending, F&& f) const {
  const size_t end = with_pending || pending_bytes_ == 0 ? records_.size() : pending_first_;
  for (size_t i = 0; i < end; i++) {
    const pelk_render_record& r = records_[i];
    const uint32_t skip = i == 0 ? front_skip_ : 0;
    uint64_t pos = r.pos + skip;
    size_t left = r.length - skip;
    const pelk_render_node node = unpack(r.style);
    bool first = (r.style & first_bit) || i == 0;
    while (left > 0) {
      size_t k = 0;
      const char* text = store_->piece(pos, left, &k);
      if constexpr (std::is_same<decltype(f(node, text, (int)k, first)), bool>::value) {
        if (!f(node, text, (int)k, first)) return;
      } else {
        f(node, text, (int)k, first);
      }
      first = false;
      pos += k;
      left -= k;
    }
  }
}

template <class F>
void pelk_render_list::replay(size_t slice, F&& f) const {
  uint64_t next = 0;
  for (;;) {
    const size_t end = pending_bytes_ > 0 ? pending_first_ : records_.size();
    const size_t i = records_.partition_point(
        [&](const pelk_render_record& r) { return r.pos + r.length <= next; });
    if (i >= end) return;
    const pelk_render_record r = records_[i];
    const uint64_t start = r.pos + (i == 0 ? front_skip_ : 0);
    const uint64_t from = next > start ? next : start;
    size_t left = (size_t)(r.pos + r.length - from);
    size_t k = 0;
    const char* text = store_->piece(from, left < slice ? left : slice, &k);
    next = from + k;
    f(unpack(r.style), text, (int)k, from);
  }
}

template <class F>
void pelk_render_list::for_each_node(F&& f) const {
  std::string text;
  pelk_render_node current{};
  bool open = false;
  for_each_piece(false, [&](const pelk_render_node& node, const char* piece, int n, bool first) {
    if (first && open) {
      f(current, text);
      text.clear();
    }
    if (first) current = node;
    open = true;
    text.append(piece, (size_t)n);
  });
  if (open) f(current, text);
}
