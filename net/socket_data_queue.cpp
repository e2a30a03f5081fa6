/*
 * Stores bytes in a chain of fixed-size buffers: writes go to the last one, reads take from head_,
 * and a buffer that was filled and then read to its end returns to a shared pool. Only the last
 * buffer may be partly filled, and read_block() relies on that. The mutex guards the pool alone,
 * so threads that share one queue need their own locking.
 */
#include "net/socket_data_queue.h"

#include <cstring>
#include <new>

#include "support/debug_log.h"
#include "support/platform.h"

namespace {

// mutex guards both free_list and count; they change together.
struct buffer_pool {
  pelk_mutex mutex;
  private_socket_queue_buffer* free_list = nullptr;
  int count = 0;
};

buffer_pool& pool() {
  // Never destroyed: the updater thread may still hold queues at exit.
  static buffer_pool* p = new buffer_pool();
  return *p;
}

}  // namespace

private_socket_queue_buffer* private_socket_queue_buffer::get_buffer() {
  buffer_pool& p = pool();
  p.mutex.lock();
  private_socket_queue_buffer* b = p.free_list;
  if (b) {
    p.free_list = b->next;
    p.count--;
  }
  p.mutex.unlock();
  // Allocation happens after the unlock, so a slow allocator does not hold up other threads.
  if (!b) b = new (std::nothrow) private_socket_queue_buffer;
  if (b) {
    // A pooled buffer still carries the positions of its last use. Its data bytes are not cleared,
    // as write_length marks what is valid.
    b->write_length = 0;
    b->read_position = 0;
    b->next = nullptr;
  }
  return b;
}

void private_socket_queue_buffer::release_list(private_socket_queue_buffer* list) {
  if (!list) return;
  buffer_pool& p = pool();
  p.mutex.lock();
  while (list) {
    // The same link field chains the pool, so the next buffer must be noted before the link is
    // overwritten.
    private_socket_queue_buffer* next = list->next;
    list->next = p.free_list;
    p.free_list = list;
    p.count++;
    list = next;
  }
  p.mutex.unlock();
}

int private_socket_queue_buffer::pooled_count() {
  buffer_pool& p = pool();
  p.mutex.lock();
  int n = p.count;
  p.mutex.unlock();
  return n;
}

pelk_socket_data_queue::pelk_socket_data_queue() { reset(); }

pelk_socket_data_queue::~pelk_socket_data_queue() { reset(); }

// The buffer limit survives a reset.
void pelk_socket_data_queue::reset() {
  private_socket_queue_buffer::release_list(head_);
  head_ = tail_ = write_buffer_ = nullptr;
  buffer_count_ = 0;
  full_ = 0;
}

int pelk_socket_data_queue::try_create_new_buffer() {
  if (buffer_limit_ > 0 && buffer_count_ >= buffer_limit_) {
    // Set when a further buffer is refused, not when the last one fills up. With a limit of 2, an
    // unread queue takes 8144 bytes and the 8145th sets it.
    full_ = 1;
    return 0;
  }
  private_socket_queue_buffer* b = private_socket_queue_buffer::get_buffer();
  if (!b) {
    library_log(
        "Error in pelk_socket_data_queue::try_create_new_buffer(), memory allocation fail in "
        "private_socket_queue_buffer::get_buffer().",
        LOG_STARTUP_FAILURE);
    return 0;
  }
  if (tail_) {
    tail_->next = b;
  } else {
    head_ = b;
  }
  tail_ = b;
  write_buffer_ = b;
  buffer_count_++;
  full_ = 0;
  return 1;
}

int pelk_socket_data_queue::put_char(char byte) { return write_bytes(&byte, 1); }

// A new buffer is taken only when there is a byte to put in it: 5000 bytes into an empty queue
// fill one buffer with 4072 and leave 928 in a second. A result below length means that the rest
// was not stored.
int pelk_socket_data_queue::write_bytes(const char* data, int length) {
  if (!data || length <= 0) return 0;
  int stored = 0;
  while (stored < length) {
    if (!write_buffer_ && !try_create_new_buffer()) break;
    private_socket_queue_buffer* b = write_buffer_;
    int room = private_socket_queue_buffer::data_size - b->write_length;
    int n = length - stored < room ? length - stored : room;
    memcpy(b->data + b->write_length, data + stored, (size_t)n);
    b->write_length += n;
    stored += n;
    if (b->write_length == private_socket_queue_buffer::data_size) write_buffer_ = nullptr;
  }
  return stored;
}

int pelk_socket_data_queue::write_text(const char* text) {
  if (!text) return 0;
  return write_bytes(text, (int)strlen(text));
}

int pelk_socket_data_queue::read_block(char* destination, int size) {
  if (!head_ || !destination || size <= 0) return 0;
  // The head has been read up to the producer's position but is not full, so it stays in place for
  // more bytes and there is nothing to copy yet.
  if (head_->read_position == head_->write_length &&
      head_->write_length < private_socket_queue_buffer::data_size) {
    if (head_->next) {
      library_log(
          "Warning in pelk_socket_data_queue::read_block(), top buffer empty in list of other buffers.",
          LOG_ERROR);
    }
    return 0;
  }
  int copied = 0;
  while (head_ && copied < size) {
    private_socket_queue_buffer* b = head_;
    int available = b->write_length - b->read_position;
    int n = size - copied < available ? size - copied : available;
    memcpy(destination + copied, b->data + b->read_position, (size_t)n);
    b->read_position += n;
    copied += n;
    // The destination is full while this buffer still holds bytes; read_position marks where the
    // next call goes on.
    if (b->read_position < b->write_length) break;
    if (b->write_length < private_socket_queue_buffer::data_size) {
      // The producer may still append to a buffer that is not full.
      if (b->next) {
        library_log(
            "Warning in pelk_socket_data_queue::read_block(), more buffers in list than expected.",
            LOG_ERROR);
      }
      break;
    }
    head_ = b->next;
    if (!head_) tail_ = nullptr;
    if (write_buffer_ == b) write_buffer_ = nullptr;
    // Cut off first, because release_list() follows the links and would otherwise hand the rest of
    // the queue to the pool.
    b->next = nullptr;
    private_socket_queue_buffer::release_list(b);
    buffer_count_--;
    full_ = 0;
  }
  return copied;
}

// A drained buffer that is not full stays in the queue, so a non-null head_ does not yet mean
// there is data.
bool pelk_socket_data_queue::is_empty() const {
  if (!head_) return true;
  return !head_->next && head_->read_position == head_->write_length;
}
