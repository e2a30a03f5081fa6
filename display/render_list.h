// The second record of everything a display showed: runs of text with the
// colour they arrived in, so the text control can be rebuilt (resume,
// rerender) and exported. Nodes are only ever appended and all dropped
// together, so they live in an arena: one allocation per 64 KiB of text.
#pragma once

#include <cstddef>

#include "display/display_color.h"

struct pelk_render_node {
  pelk_render_node* next;
  char* text;  // NUL-terminated, stored in the arena right after the node
  int length;
  int attributes;
  int code;
  pelk_color color;
};

class pelk_render_list {
 public:
  pelk_render_list() = default;
  ~pelk_render_list();
  pelk_render_list(const pelk_render_list&) = delete;
  pelk_render_list& operator=(const pelk_render_list&) = delete;

  void append(const char* text, int length, const pelk_color& color, int attributes, int code);
  void clear();
  const pelk_render_node* first() const { return first_; }
  int count() const { return count_; }
  // Bytes taken from the system for nodes and texts.
  size_t bytes_reserved() const { return reserved_; }

 private:
  struct block {
    block* next;
    size_t size;
    size_t used;
    bool from_arena;
  };
  void* take(size_t bytes);

  pelk_render_node* first_ = nullptr;
  pelk_render_node* last_ = nullptr;
  int count_ = 0;
  block* blocks_ = nullptr;  // newest first
  size_t reserved_ = 0;
};
