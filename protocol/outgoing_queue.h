// The outgoing byte queue: a fixed 10,000-byte array, filled at the end and
// sent from the front. A write that takes only part of it keeps the rest, in
// order, for the next try.
#pragma once

class pelk_outgoing_queue {
 public:
  static constexpr int capacity = 10000;

  // Queues as much of text as fits; what does not fit is cut and logged.
  // Returns the number of bytes queued.
  int append(const char* text, int length);
  int append(const char* text);
  // Drops the first n bytes (a write took them).
  void consume(int n);
  void clear() { pending_ = 0; }

  const char* data() const { return buffer_; }
  int pending() const { return pending_; }
  int free_space() const { return capacity - pending_; }

 private:
  char buffer_[capacity];
  int pending_ = 0;
};
