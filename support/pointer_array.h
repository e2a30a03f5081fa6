// A growable array of pointers that keeps its first 64 entries inside the
// object and doubles its storage beyond that. It never owns the pointees.
#pragma once

class pelk_pointer_array {
 public:
  static constexpr int inner_capacity = 64;

  pelk_pointer_array() = default;
  ~pelk_pointer_array();
  pelk_pointer_array(const pelk_pointer_array&) = delete;
  pelk_pointer_array& operator=(const pelk_pointer_array&) = delete;

  // 1 stored, 0 when larger storage could not be had (array unchanged).
  int append(void* pointer);
  int count() const { return count_; }
  int capacity() const { return capacity_; }
  // Null for an index outside 0 to count - 1.
  void* get(int index) const;
  // Forgets the entries; keeps the storage.
  void clear() { count_ = 0; }

 private:
  void* inner_[inner_capacity];
  void** items_ = inner_;
  int capacity_ = inner_capacity;
  int count_ = 0;
};
