/*
 * Appends pointers to storage that starts inside the object and moves to the heap when full.
 */
#include "support/pointer_array.h"

#include <cstdlib>
#include <cstring>

#include "support/debug_log.h"

pelk_pointer_array::~pelk_pointer_array() {
  if (items_ != inner_) free(items_);
}

int pelk_pointer_array::append(void* pointer) {
  if (count_ == capacity_) {
    // Capacities are powers of two from 64 up, so 2^29 may still double to 2^30; doubling that
    // would overflow an int.
    if (capacity_ > (1 << 29)) {
      library_log("Error in pelk_pointer_array::append(), array too large.", LOG_ERROR);
      return 0;
    }
    int bigger = capacity_ * 2;
    void** storage = static_cast<void**>(malloc(sizeof(void*) * static_cast<size_t>(bigger)));
    if (!storage) {
      library_log("Error in pelk_pointer_array::append(), unable to grow.", LOG_ERROR);
      return 0;
    }
    memcpy(storage, items_, sizeof(void*) * static_cast<size_t>(count_));
    // The first storage is part of the object and must not be freed.
    if (items_ != inner_) free(items_);
    items_ = storage;
    capacity_ = bigger;
  }
  items_[count_++] = pointer;
  return 1;
}

void* pelk_pointer_array::get(int index) const {
  if (index < 0 || index >= count_) return nullptr;
  return items_[index];
}
