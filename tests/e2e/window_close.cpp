/*
 * Sends X client messages to a window given by its decimal id, asking it to close or asking the
 * window manager to maximize or restore it. Both requests go through one sender that opens its own
 * display connection for each message, and a callback fills in the data.
 */
#include "window_close.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>

namespace e2e {

namespace {

// Gives 0, which the sender refuses, for an empty string or one with anything after the digits:
// "0x1a" stops at the x.
unsigned long window_id(const std::string& window) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(window.c_str(), &end, 10);
  return window.empty() || *end != '\0' ? 0 : id;
}

// Sends one client message about window: to the window itself, or to the
// root window for the window manager (to_root). fill sets its data.
bool send_client_message(const std::string& window, const char* type, bool to_root,
                         const std::function<void(Display*, XClientMessageEvent&)>& fill) {
  const unsigned long id = window_id(window);
  if (id == 0) return false;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(id);
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  fill(d, e.xclient);
  // The result says only that the event could be sent, not that anyone acted on it, so callers
  // must watch for the effect themselves.
  const bool sent = to_root ? XSendEvent(d, DefaultRootWindow(d), False,
                                         SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0
                            : XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

}  // namespace

bool request_close(const std::string& window) {
  return send_client_message(window, "WM_PROTOCOLS", false, [](Display* d, XClientMessageEvent& m) {
    m.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    m.data.l[1] = CurrentTime;
  });
}

bool request_maximize(const std::string& window, bool maximize) {
  return send_client_message(
      window, "_NET_WM_STATE", true, [maximize](Display* d, XClientMessageEvent& m) {
        m.data.l[0] = maximize ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        m.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        m.data.l[2] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        m.data.l[3] = 1;  // from an application
      });
}

}  // namespace e2e
