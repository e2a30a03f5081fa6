#include "display/render_list.h"

#include <cstdlib>
#include <cstring>

#include "display/out_of_memory.h"
#include "display/page_arena.h"

namespace {
constexpr size_t arena_block_bytes = 65536;
constexpr size_t align_to = alignof(pelk_render_node);
}  // namespace

pelk_render_list::~pelk_render_list() { clear(); }

void* pelk_render_list::take(size_t bytes) {
  bytes = (bytes + align_to - 1) / align_to * align_to;
  if (!blocks_ || blocks_->size - blocks_->used < bytes) {
    size_t header = (sizeof(block) + align_to - 1) / align_to * align_to;
    block* b;
    if (header + bytes <= arena_block_bytes) {
      // Ordinary runs share slabs of the page arena.
      b = static_cast<block*>(display_arena_take_slab(arena_block_bytes));
      b->size = arena_block_bytes;
      b->from_arena = true;
    } else {
      // One run longer than a slab gets its own block.
      b = static_cast<block*>(malloc(header + bytes));
      if (!b) display_out_of_memory("class pelk_render_list", (long long)(header + bytes));
      b->size = header + bytes;
      b->from_arena = false;
    }
    b->used = header;
    b->next = blocks_;
    blocks_ = b;
    reserved_ += b->size;
  }
  void* p = reinterpret_cast<char*>(blocks_) + blocks_->used;
  blocks_->used += bytes;
  return p;
}

void pelk_render_list::append(const char* text, int length, const pelk_color& color, int attributes, int code) {
  if (length < 0) length = 0;
  auto* node = static_cast<pelk_render_node*>(take(sizeof(pelk_render_node) + (size_t)length + 1));
  node->next = nullptr;
  node->text = reinterpret_cast<char*>(node + 1);
  memcpy(node->text, text, (size_t)length);
  node->text[length] = 0;
  node->length = length;
  node->attributes = attributes;
  node->code = code;
  node->color = color;
  if (last_)
    last_->next = node;
  else
    first_ = node;
  last_ = node;
  count_++;
}

void pelk_render_list::clear() {
  while (blocks_) {
    block* next = blocks_->next;
    if (blocks_->from_arena)
      display_arena_give_slab(blocks_, blocks_->size);
    else
      free(blocks_);
    blocks_ = next;
  }
  first_ = last_ = nullptr;
  count_ = 0;
  reserved_ = 0;
}
