/*
 * Keeps styled runs as records that point into the shared text store, and shrinks them when the
 * store lets old text go. Appending reserves room, stores the text and then extends or adds a
 * record; pending_bytes_ above zero means the last node is still open. release_text_before trims
 * from the front and must keep starts_, pending_first_, pending_bytes_ and front_skip_ in step
 * with the records.
 */
#include "display/render_list.h"

namespace {

// Attributes of the style word's attribute indexes (style_of).
const int attribute_values[8] = {0, 2, 4, 8, 16, 0, 0, 0};
// Limits merging only: a longer single piece still gets its own record.
constexpr uint32_t longest_record = 1u << 30;

// Clamped so that one channel cannot spill into its neighbour's bits.
uint32_t component(int v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// Reverses style_of: 0x1300aa00 gives colour 0x00aa00, attribute index 3 (value 8) and code 0x32.
// The node-start bit is masked away.
pelk_render_node pelk_render_list::unpack(uint32_t style) {
  pelk_render_node node;
  node.color = pelk_color_from_rgb((int)(style & 0xffffff));
  node.attributes = attribute_values[(style >> 24) & 7];
  uint32_t code = (style >> 27) & 15;
  node.code = code ? (int)(0x30 + code) : 0;
  return node;
}

pelk_render_list::pelk_render_list(pelk_text_store* store) : store_(store) {
  store_->add_user(this);
}

pelk_render_list::~pelk_render_list() {
  records_.clear();
  store_->remove_user(this);
}

uint64_t pelk_render_list::append(const char* text, int length, const pelk_color& color,
                                  int attributes, int code) {
  const int rgb = (int)(component(color.r) << 16 | component(color.g) << 8 | component(color.b));
  return append_styled(text, length, style_of(rgb, attributes, code));
}

uint64_t pelk_render_list::append_any(const char* text, int length, uint32_t style) {
  if (length <= 0) return store_->end();
  // Both reservations precede the append, so a refusal leaves no text without a record. They may
  // release old text, even the pending node's, so pending_bytes_ is read only afterwards.
  if (!store_->reserve((size_t)length) || !store_->reserve_records(records_, 1)) return nothing;
  const uint64_t pos = store_->append(text, (size_t)length);
  if (pending_bytes_ > 0) {
    pelk_render_record& last = records_.back();
    if (last.pos + last.length == pos && last.length + (uint32_t)length <= longest_record) {
      last.length += (uint32_t)length;
    } else {
      // Other text got in between, so the node goes on in a new record with its original style and
      // no start bit.
      records_.push_back({pos, (uint32_t)length, last.style & ~first_bit});
    }
  } else {
    pending_first_ = records_.size();
    records_.push_back({pos, (uint32_t)length, style | first_bit});
    starts_++;
  }
  pending_bytes_ += length;
  return pos;
}

std::string pelk_render_list::pending_text() const {
  std::string text;
  if (pending_bytes_ == 0) return text;
  for (size_t i = pending_first_; i < records_.size(); i++) {
    const pelk_render_record& r = records_[i];
    const uint32_t skip = i == 0 ? front_skip_ : 0;
    size_t n = r.length - skip;
    size_t at = text.size();
    text.resize(at + n);
    store_->copy_out(r.pos + skip, n, &text[at]);
  }
  return text;
}

void pelk_render_list::clear() {
  records_.clear();
  front_skip_ = 0;
  starts_ = 0;
  pending_first_ = 0;
  pending_bytes_ = 0;
  // Comes last, when oldest_text already answers nothing for this list.
  store_->collect();
}

int pelk_render_list::count() const {
  long long n = starts_;
  if (!records_.empty() && !(records_[0].style & first_bit)) n++;  // a node that lost its start
  if (pending_bytes_ > 0) n--;
  return n > INT32_MAX ? INT32_MAX : (int)n;
}

uint64_t pelk_render_list::oldest_text() const {
  if (records_.empty()) return nothing;
  return records_[0].pos + front_skip_;
}

void pelk_render_list::release_text_before(uint64_t cut) {
  const bool pending = pending_bytes_ > 0;
  size_t drop = 0;
  // Only the front record can be partly released, so skip falls to 0 after the first drop.
  uint32_t skip = front_skip_;
  while (drop < records_.size() && records_[drop].pos + records_[drop].length <= cut) {
    const pelk_render_record& r = records_[drop];
    if (r.style & first_bit) starts_--;
    if (pending && drop >= pending_first_) pending_bytes_ -= r.length - skip;
    skip = 0;
    drop++;
  }
  records_.pop_front(drop);
  pending_first_ = pending_first_ > drop ? pending_first_ - drop : 0;
  front_skip_ = skip;
  if (!records_.empty() && records_[0].pos + front_skip_ < cut) {
    // Measured from the record's start: for pos 100 and length 50, a cut at 120 sets 20, and a
    // later one at 130 sets 30 and takes just 10 more from the pending bytes.
    const uint32_t now = (uint32_t)(cut - records_[0].pos);
    if (pending && pending_first_ == 0) pending_bytes_ -= now - front_skip_;
    front_skip_ = now;
  }
  if (records_.empty()) front_skip_ = 0;
}
