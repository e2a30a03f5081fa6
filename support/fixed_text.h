// The shared fixed text buffer: room for 6000 bytes, at most 5999
// characters; appends beyond that are cut, never overflow.
#pragma once

#include <cstddef>

class pelk_fixed_text {
 public:
  static constexpr int capacity = 6000;

  pelk_fixed_text() { buf_[0] = 0; }

  // Appends as much of text as fits; a null text appends "(null)".
  // Returns 1 when everything fitted, 0 when the text was cut.
  int append(const char* text);
  int append(const char* text, size_t length);
  int append_char(char c);
  // printf-style append, cut like append().
  int appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void clear() {
    len_ = 0;
    buf_[0] = 0;
  }
  const char* c_str() const { return buf_; }
  int length() const { return len_; }
  bool empty() const { return len_ == 0; }
  bool full() const { return len_ >= capacity - 1; }

 private:
  char buf_[capacity];
  int len_ = 0;
};
