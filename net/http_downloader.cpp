#include "net/http_downloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "net/http_processor.h"
#include "support/debug_log.h"
#include "support/fixed_text.h"

namespace {

// Changes to the wall clock do not affect this time, so the idle deadlines stay correct. 12 s and
// 345678901 ns give 12345; the cast comes before the multiplication to keep it in 64 bits.
int64_t monotonic_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

pelk_http_downloader::pelk_http_downloader() = default;

pelk_http_downloader::~pelk_http_downloader() {
  close_output();
  if (socket_.get_state_now() != PELK_SOCKET_UNCONNECTED) socket_.close();
}

// Clears address_resolved_ first, so after a failed call download refuses to run instead of using
// an earlier server's address. The host given here is the one connected to; the Host header is
// passed to download separately.
int pelk_http_downloader::set_connection(const char* host, int port, int use_tls) {
  address_resolved_ = 0;
  if (!host) {
    library_log("Error in pelk_http_downloader::set_connection(), NULL host name.", LOG_ERROR);
    return 0;
  }
  use_tls_ = use_tls;
  port_ = port;
  tls_host_ = host;
  if (!lookup_host_address(host, &address_)) {
    pelk_fixed_text msg;
    msg.append("Error in pelk_http_downloader::set_connection(), unable to resolve host '");
    msg.append(host);
    msg.append("'.");
    library_log(msg.c_str(), LOG_ERROR);
    return 0;
  }
  address_resolved_ = 1;
  return 1;
}

// Shares user_ with set_data_callback: the later call decides the pointer both callbacks receive.
void pelk_http_downloader::set_progress_callback(progress_callback callback, void* user) {
  progress_callback_ = callback;
  user_ = user;
}

void pelk_http_downloader::set_data_callback(data_callback callback, void* user) {
  data_callback_ = callback;
  user_ = user;
}

int pelk_http_downloader::download(const char* host, const char* path, const char* destination) {
  if (!host) {
    library_log("Error in pelk_http_downloader::download(), NULL host.", LOG_ERROR);
    return 0;
  }
  if (!path) {
    library_log("Error in pelk_http_downloader::download(), NULL path.", LOG_ERROR);
    return 0;
  }
  if (!destination) {
    library_log("Error in pelk_http_downloader::download(), NULL destination file name.",
                LOG_ERROR);
    return 0;
  }
  if (data_callback_) {
    library_log(
        "Error in pelk_http_downloader::download(), attempt to do file based download after setting data callback.",
        LOG_ERROR);
    return 0;
  }
  destination_ = destination;
  return run_download(host, path);
}

int pelk_http_downloader::download(const char* host, const char* path) {
  // Forgets the file of an earlier download, so the body goes to the data callback.
  destination_.clear();
  return run_download(host, path);
}

int pelk_http_downloader::run_download(const char* host, const char* path) {
  if (destination_.empty() && !data_callback_) {
    library_log(
        "Error in pelk_http_downloader::download(), NULL destination file name and NULL download data callback.",
        LOG_ERROR);
    return 0;
  }
  if (!host || !path) {
    library_log("Error in pelk_http_downloader::download(), NULL host or path.", LOG_ERROR);
    return 0;
  }
  if (!address_resolved_) {
    library_log(
        "Error in pelk_http_downloader::download(), no server address (set_connection failed or not called).",
        LOG_ERROR);
    return 0;
  }
  expected_ = -1;
  received_ = 0;
  status_code_ = 0;
  output_opened_ = 0;
  request_end_ms_ = deadline_ms_ > 0 ? monotonic_ms() + deadline_ms_ : 0;

  if (use_tls_) {
    socket_.enable_ssl();
    socket_.set_peer_host_name(tls_host_.c_str());
  } else {
    socket_.disable_ssl();
  }
  if (socket_.connect(address_, port_, connect_timeout_ms) != 1) {
    library_log("Error in pelk_http_downloader::download(), connect failed.", LOG_TLS_WARNING2);
    socket_.close();
    return 0;
  }

  pelk_http_data_processor_oline processor;
  processor.set_user_data(this);
  processor.set_callback_connection_done(on_connection_done);
  processor.set_callback_message_received(on_message_received);
  processor.set_callback_content_complete(on_content_complete);
  processor.set_callback_content_data_received(on_content_data);
  processor.set_callback_content_body_get_tx_data(on_tx_data);
  processor.request_connection_close();
  int ok = 0;
  if (!processor.start_http_GET(host, path)) {
    library_log("Error in pelk_http_downloader::download(), unable to start HTTP GET?", LOG_USAGE);
  } else if (send_request(processor)) {
    ok = receive_response(processor);
  }
  socket_.close();
  if (ok) {
    close_output();
  } else {
    discard_output();
  }
  return ok;
}

int pelk_http_downloader::send_request(pelk_http_data_processor_oline& processor) {
  char buffer[piece];
  int64_t deadline = monotonic_ms() + idle_timeout_ms_;
  while (socket_.get_state_now() == PELK_SOCKET_CONNECTED) {
    int n = processor.get_outgoing_data(buffer, sizeof buffer);
    if (n <= 0) break;
    int written = 0;
    while (written < n) {
      int w = socket_.timed_write(buffer + written, n - written, io_timeout_ms);
      if (w < 0) {
        library_log("Error in pelk_http_downloader::download(), blocking write failed.", LOG_USAGE);
        return 0;
      }
      if (w == 0 && monotonic_ms() >= deadline) {
        library_log("Error in pelk_http_downloader::download(), the server takes no data.",
                    LOG_USAGE);
        return 0;
      }
      written += w;
    }
  }
  return 1;
}

int pelk_http_downloader::receive_response(pelk_http_data_processor_oline& processor) {
  char buffer[piece];
  int64_t deadline = monotonic_ms() + idle_timeout_ms_;
  int64_t window_end = monotonic_ms() + progress_window_ms_;
  int64_t window_bytes = 0;
  for (;;) {
    // Done once the response has ended (the processor may also have closed
    // the socket for it) or when the server closed the connection.
    if (processor.is_response_complete()) return 1;
    if (socket_.get_state_now() != PELK_SOCKET_CONNECTED) break;
    const int64_t now = monotonic_ms();
    if (request_end_ms_ && now >= request_end_ms_) {
      pelk_fixed_text msg;
      msg.appendf("Error in pelk_http_downloader::download(), response not complete in %d ms.",
                  deadline_ms_);
      library_log(msg.c_str(), LOG_USAGE);
      return 0;
    }
    if (min_progress_bytes_ && now >= window_end) {
      if (window_bytes < min_progress_bytes_) {
        pelk_fixed_text msg;
        msg.appendf("Error in pelk_http_downloader::download(), less than %d bytes in %d ms.",
                    min_progress_bytes_, progress_window_ms_);
        library_log(msg.c_str(), LOG_USAGE);
        return 0;
      }
      window_end = now + progress_window_ms_;
      window_bytes = 0;
    }
    int64_t left = deadline - now;
    if (request_end_ms_ && request_end_ms_ - now < left) left = request_end_ms_ - now;
    if (min_progress_bytes_ && window_end - now < left) left = window_end - now;
    if (deadline - now <= 0) {
      pelk_fixed_text msg;
      msg.appendf("Error in pelk_http_downloader::download(), nothing from the server for %d ms.",
                  idle_timeout_ms_);
      library_log(msg.c_str(), LOG_USAGE);
      return 0;
    }
    int n =
        socket_.timed_read(buffer, sizeof buffer, left < io_timeout_ms ? (int)left : io_timeout_ms);
    if (n == 0) continue;
    if (n < 0) break;
    deadline = monotonic_ms() + idle_timeout_ms_;
    window_bytes += n;
    int fed = processor.feed_incoming_data(buffer, n);
    if (fed < 0) {
      library_log("Error in pelk_http_downloader::download(), http data fetch failed.", LOG_USAGE);
      return 0;
    }
    if (fed == 0) return processor.is_response_complete();
  }
  if (processor.is_response_complete()) return 1;
  if (processor.is_failed()) {
    library_log("Error in pelk_http_downloader::download(), http data fetch failed.", LOG_USAGE);
    return 0;
  }
  if (socket_.get_read_error() == 0) {
    // Closed cleanly: whole only when the framing says the body may end here.
    if (processor.feed_end_of_stream() && status_code_ == 200) return 1;
    library_log(
        "Error in pelk_http_downloader::download(), connection closed before the end of the response.",
        LOG_USAGE);
    return 0;
  }
  if (destination_.empty()) {
    library_log(
        "Error in pelk_http_downloader::download(), blocking read failed, not all bytes read.",
        LOG_USAGE);
  } else {
    library_log(
        "Error in pelk_http_downloader::download(), blocking read failed, unknown file state.  Deleting file.",
        LOG_USAGE);
  }
  return 0;
}

void pelk_http_downloader::close_output() {
  // Clearing the pointer makes repeated calls harmless, as from discard_output and then the
  // destructor.
  if (output_) {
    fclose(output_);
    output_ = nullptr;
  }
}

void pelk_http_downloader::discard_output() {
  close_output();
  // output_opened_ is set only after this run's fopen succeeded, so a refused connection or a 404
  // leaves an existing destination file as it was.
  if (output_opened_ && !destination_.empty()) unlink(destination_.c_str());
  output_opened_ = 0;
}

int pelk_http_downloader::on_connection_done(pelk_http_data_processor_oline*, void* user) {
  static_cast<pelk_http_downloader*>(user)->socket_.close();
  return 1;
}

int pelk_http_downloader::on_message_received(pelk_http_data_processor_oline* p, void* user) {
  pelk_http_downloader* d = static_cast<pelk_http_downloader*>(user);
  if (d->destination_.empty() && !d->data_callback_) {
    library_log(
        "Error in pelk_http_downloader::callback_message_received(), NULL destination file name and NULL download "
        "data callback.",
        LOG_ERROR);
    return 0;
  }
  const int status = p->get_status_code();
  if (status >= 100 && status <= 199) return 1;  // interim; the real answer follows
  d->status_code_ = status;
  d->received_ = 0;
  d->expected_ = p->get_content_length();
  if (status == 200 && d->max_body_ >= 0 && d->expected_ > d->max_body_) {
    pelk_fixed_text msg;
    msg.appendf(
        "Warning in pelk_http_downloader::callback_message_received(), body of %lld bytes is over "
        "the cap of %lld.",
        (long long)d->expected_, (long long)d->max_body_);
    library_log(msg.c_str(), LOG_USAGE);
    return 0;
  }
  if (status != 200) {
    if (d->destination_.empty()) {
      library_log(
          "Warning in pelk_http_downloader::callback_message_received(), download failed in callback mode.",
          LOG_USAGE);
    } else {
      pelk_fixed_text msg;
      msg.append(
          "Warning in pelk_http_downloader::callback_message_received(), download failed for file '");
      msg.append(d->destination_.c_str());
      msg.append("'.  Aborting download.");
      library_log(msg.c_str(), LOG_USAGE);
    }
    return 0;
  }
  if (!d->destination_.empty()) {
    d->close_output();
    // Whatever is in the way (a planted link included) goes, and the file
    // is made anew, so the body never lands anywhere else.
    const char* path = d->destination_.c_str();
    if (unlink(path) != 0 && errno != ENOENT) {
      pelk_fixed_text msg;
      msg.appendf(
          "Warning in pelk_http_downloader::callback_message_received(), cannot remove "
          "'%s': %s.",
          path, strerror(errno));
      library_log(msg.c_str(), LOG_USAGE);
      return 0;
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    d->output_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !d->output_) close(fd);
    if (!d->output_) {
      pelk_fixed_text msg;
      msg.append(
          "Warning in pelk_http_downloader::callback_message_received(), unable to open output file '");
      msg.append(d->destination_.c_str());
      msg.append("'.  Aborting download.");
      library_log(msg.c_str(), LOG_USAGE);
      return 0;
    }
    d->output_opened_ = 1;
  }
  return 1;
}

int pelk_http_downloader::on_content_data(pelk_http_data_processor_oline*, void* user,
                                          const char* data, int length) {
  pelk_http_downloader* d = static_cast<pelk_http_downloader*>(user);
  if (length <= 0) return 0;
  if (d->max_body_ >= 0 && d->received_ + length > d->max_body_) {
    pelk_fixed_text msg;
    msg.appendf(
        "Warning in pelk_http_downloader::callback_content_data_received(), body passes the cap "
        "of %lld bytes.",
        (long long)d->max_body_);
    library_log(msg.c_str(), LOG_USAGE);
    return 0;
  }
  if (d->received_ == 0 && d->progress_callback_) d->progress_callback_(d->user_, 0, d->expected_);
  int result = 1;
  if (d->data_callback_) {
    result = d->data_callback_(d->user_, data, length);
  } else {
    if (!d->output_) {
      library_log(
          "Warning in pelk_http_downloader::callback_content_data_received(), attempt to download data via callback, "
          "only no callback set.",
          LOG_USAGE);
      return 0;
    }
    if (fwrite(data, 1, (size_t)length, d->output_) != (size_t)length) {
      library_log(
          "Warning in pelk_http_downloader::callback_content_data_received(), unable to write all data to disk.  "
          "Bailing.",
          LOG_USAGE);
      return 0;
    }
  }
  d->received_ += length;
  if (d->progress_callback_) d->progress_callback_(d->user_, d->received_, d->expected_);
  return result;
}

int pelk_http_downloader::on_content_complete(pelk_http_data_processor_oline* p, void* user) {
  pelk_http_downloader* d = static_cast<pelk_http_downloader*>(user);
  const int status = p->get_status_code();
  if (status >= 100 && status <= 199) return 1;
  if (d->output_ && fclose(d->output_) != 0) {
    d->output_ = nullptr;
    library_log(
        "Warning in pelk_http_downloader::callback_content_complete(), unable to write all data to disk.",
        LOG_USAGE);
    return 0;
  }
  d->output_ = nullptr;
  return 1;
}

int pelk_http_downloader::on_tx_data(pelk_http_data_processor_oline*, void*, char*, int) {
  library_log(
      "Error in pelk_http_downloader::callback_content_body_get_tx_data(), this callback should never be invoked.",
      LOG_ERROR);
  return -1;
}
