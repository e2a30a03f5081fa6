// Asks an X window whether its program still answers: sends the window
// manager's _NET_WM_PING and times the reply, which the toolkit sends from
// its event loop. A program whose loop is stuck does not answer.
//
//   window_ping WINDOW [COUNT] [INTERVAL_MS] [TIMEOUT_MS]
//
// Prints one line per ping: the round trip in milliseconds (three decimals),
// or "timeout". Exit status 0 when every ping was answered, 1 when one timed
// out, 2 on usage errors or when the window does not take part in the ping
// protocol (or does not exist).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool window_takes_ping(Display* display, Window window, Atom ping) {
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  bool found = false;
  for (int i = 0; i < count; i++) found = found || protocols[i] == ping;
  XFree(protocols);
  return found;
}

int x_error(Display*, XErrorEvent*) { return 0; }

// Sends one ping with this serial; the round trip in microseconds, or -1.
int64_t ping_once(Display* display, Window window, Atom protocols, Atom ping, long serial,
                  int timeout_ms) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)ping;
  event.xclient.data.l[1] = serial;  // the "timestamp"; the reply carries it back
  event.xclient.data.l[2] = (long)window;
  const int64_t start = now_us();
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  const int64_t deadline = start + (int64_t)timeout_ms * 1000;
  for (;;) {
    while (XPending(display)) {
      XEvent reply;
      XNextEvent(display, &reply);
      if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
          (Atom)reply.xclient.data.l[0] == ping && reply.xclient.data.l[1] == serial)
        return now_us() - start;
    }
    const int64_t left = deadline - now_us();
    if (left <= 0) return -1;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, (int)(left / 1000) + 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    fprintf(stderr, "usage: window_ping WINDOW [COUNT] [INTERVAL_MS] [TIMEOUT_MS]\n");
    return 2;
  }
  const Window window = (Window)strtoul(argv[1], nullptr, 0);
  const int count = argc > 2 ? atoi(argv[2]) : 1;
  const int interval_ms = argc > 3 ? atoi(argv[3]) : 1000;
  const int timeout_ms = argc > 4 ? atoi(argv[4]) : 5000;
  if (!window || count < 1 || interval_ms < 0 || timeout_ms < 1) {
    fprintf(stderr, "window_ping: bad arguments\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "window_ping: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(x_error);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  if (!window_takes_ping(display, window, ping)) {
    fprintf(stderr, "window_ping: window 0x%lx does not answer _NET_WM_PING\n",
            (unsigned long)window);
    XCloseDisplay(display);
    return 2;
  }
  // The reply goes to the root window with the substructure masks; without
  // a window manager nobody else listens there.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  int status = 0;
  for (int i = 0; i < count; i++) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    int64_t us = ping_once(display, window, protocols, ping, 0x5000 + i, timeout_ms);
    if (us < 0) {
      printf("timeout\n");
      status = 1;
    } else {
      printf("%.3f\n", us / 1000.0);
    }
    fflush(stdout);
  }
  XCloseDisplay(display);
  return status;
}
