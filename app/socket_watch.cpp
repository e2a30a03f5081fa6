// The descriptor watch over the toolkit's event loop sources.
#include "app/socket_watch.h"

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include "support/debug_log.h"

class pelk_socket_watch::handler : public wxEventLoopSourceHandler {
 public:
  explicit handler(std::function<void()> on_ready) : on_ready_(std::move(on_ready)) {}
  void OnReadWaiting() override { on_ready_(); }
  void OnWriteWaiting() override {}
  // A hang-up or error: the read that follows reports it.
  void OnExceptionWaiting() override { on_ready_(); }

 private:
  std::function<void()> on_ready_;
};

pelk_socket_watch::pelk_socket_watch(std::function<void()> on_ready)
    : handler_(std::make_unique<handler>(std::move(on_ready))) {}

pelk_socket_watch::~pelk_socket_watch() { watch(-1); }

void pelk_socket_watch::watch(int fd) {
  if (fd == fd_) return;
  delete source_;
  source_ = nullptr;
  fd_ = -1;
  if (fd < 0) return;
  source_ = wxEventLoopBase::AddSourceForFD(fd, handler_.get(),
                                            wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION);
  if (!source_) {
    // The tick still reads the connection, only later.
    if (debug_level >= 1) debug_log("pelk_socket_watch - cannot watch descriptor %d.\n", fd);
    return;
  }
  fd_ = fd;
}
