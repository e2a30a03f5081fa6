// A byte FIFO made of fixed-size buffers, for a producer and a consumer that
// work in different chunk sizes (the HTTP processor appends request text,
// the downloader drains it in pieces).
//
// Buffers come from one process-wide pool and go back to it; they are never
// returned to the system, so repeated downloads do not allocate. The pool
// is guarded by a mutex and is never destroyed, so a thread still running
// at process exit may keep using it.
#pragma once

struct private_socket_queue_buffer {
  static constexpr int data_size = 4072;

  int write_length;
  int read_position;
  private_socket_queue_buffer* next;
  char data[data_size];

  // From the pool, cleared; a new one when the pool is empty; null when no
  // memory is left.
  static private_socket_queue_buffer* get_buffer();
  // Pushes every buffer of the list onto the pool.
  static void release_list(private_socket_queue_buffer* list);
  // Buffers waiting in the pool (tests and benchmarks).
  static int pooled_count();
};

class pelk_socket_data_queue {
 public:
  pelk_socket_data_queue();
  ~pelk_socket_data_queue();
  pelk_socket_data_queue(const pelk_socket_data_queue&) = delete;
  pelk_socket_data_queue& operator=(const pelk_socket_data_queue&) = delete;

  // Releases all buffers to the pool; no write buffer, count 0, not full.
  void reset();
  // 0 or less: no limit.
  void set_buffer_limit(int limit) { buffer_limit_ = limit; }

  // 1 stored, 0 refused (limit reached or no memory).
  int put_char(char byte);
  // Bytes stored; stops at the first refusal.
  int write_bytes(const char* data, int length);
  // Characters stored; stops at the terminating zero or the first refusal.
  int write_text(const char* text);
  // Bytes moved out of the queue into destination.
  int read_block(char* destination, int size);

  bool is_empty() const;
  int buffer_count() const { return buffer_count_; }
  int is_full() const { return full_; }

 private:
  int try_create_new_buffer();

  private_socket_queue_buffer* head_ = nullptr;
  private_socket_queue_buffer* tail_ = nullptr;
  // The buffer being appended to; null when there is none or it is full.
  private_socket_queue_buffer* write_buffer_ = nullptr;
  int buffer_limit_ = -1;
  int buffer_count_ = 0;
  int full_ = 0;
};
