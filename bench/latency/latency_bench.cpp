// Wire-to-screen and keystroke-to-wire latency of the real client.
//
//   latency_bench CLIENT CERT KEY [LINES] [SEED]
//
// Plays a small TLS game server on loopback, starts CLIENT against it (with
// VORNHOLD_GAME_SERVER and VORNHOLD_CA_FILE set; the rest of the environment
// is passed on) on the X server named by DISPLAY, and measures:
//   - wire to screen: from the server's write of one line to the first
//     damage report of the screen (X DAMAGE on the root window) that shows
//     it, for LINES lines at random moments, idle and over a background
//     stream of 5 MB/s of coloured game text;
//   - key to wire: from an injected Return (XTest) to the typed line at the
//     server, idle and over the same stream.
// Prints median, 90th and 99th percentile and maximum of each series in
// milliseconds. Run it through bench/latency/latency_bench.sh, which makes
// the private X server, the certificate and the client's scratch folders.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

int64_t now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The probe lines are runs of '#' in bright red or bright green, colours the
// background stream never uses, so a picture shows which probe it carries.
const char* const probe_colour_code[2] = {"\x1b[1m\x1b[31m", "\x1b[1m\x1b[32m"};

bool is_probe_pixel(unsigned long pixel, int colour) {
  const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  if (colour == 0) return r > 180 && g < 140 && b < 140;
  return g > 180 && r < 140 && b < 140;
}

struct series {
  explicit series(const char* n) : name(n) {}
  const char* name;
  std::vector<double> ms;
  int timeouts = 0;

  void print() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
      if (v.empty()) return 0.0;
      size_t i = (size_t)(q * (double)(v.size() - 1) + 0.5);
      return v[std::min(i, v.size() - 1)];
    };
    printf("%-34s n=%3zu  median %6.2f  p90 %6.2f  p99 %6.2f  max %6.2f ms%s\n", name, v.size(),
           at(0.5), at(0.9), at(0.99), v.empty() ? 0.0 : v.back(),
           timeouts ? ("  (" + std::to_string(timeouts) + " timed out)").c_str() : "");
  }
};

class bench {
 public:
  bench(Display* dpy, SSL* ssl, int fd) : dpy_(dpy), ssl_(ssl), fd_(fd) {}

  bool init_damage() {
    int event_base = 0, error_base = 0;
    int major = 1, minor = 1;
    if (!XDamageQueryExtension(dpy_, &event_base, &error_base) ||
        !XDamageQueryVersion(dpy_, &major, &minor))
      return false;
    damage_event_ = event_base + XDamageNotify;
    root_ = DefaultRootWindow(dpy_);
    XDamageCreate(dpy_, root_, XDamageReportRawRectangles);
    XSync(dpy_, False);
    return true;
  }

  // Starts or stops the background stream (bytes per second, 0 = off).
  void set_stream_rate(double bytes_per_second) {
    rate_ = bytes_per_second;
    stream_start_us_ = now_us();
    stream_sent_ = 0;
  }

  // Keeps the connection moving for ms: background text out, client lines
  // in, damage reports dropped.
  void idle(int ms) {
    const int64_t end = now_us() + (int64_t)ms * 1000;
    while (now_us() < end) step(end, nullptr, -1, nullptr);
  }

  // One probe line; milliseconds until the screen showed it, -1 on timeout.
  // Over a stream the text after the probe waits until it was seen (a
  // stream never paused would scroll it away before a frame could show it);
  // what was sent before it is still ahead of it in the client's socket.
  double probe_line(int index) {
    const int colour = index & 1;
    std::string line = probe_colour_code[colour];
    line.append(60, '#');
    line += "\x1b[0m\n";
    flush_pending();
    // The probe goes out after whatever background text is still queued.
    out_.append(line);
    drain_x();
    const int64_t written = flush_pending_all();
    const int64_t deadline = written + 1000000;
    int64_t seen = 0;
    const double rate = rate_;
    rate_ = 0;
    while (!seen && now_us() < deadline) step(deadline, &seen, colour, nullptr);
    // The stream goes on at its rate from here, not with a burst of catch-up.
    if (rate > 0) {
      stream_start_us_ += now_us() - written;
      rate_ = rate;
    }
    return seen ? (double)(seen - written) / 1000.0 : -1;
  }

  // Types a letter, then Return; milliseconds from the Return to the line at
  // the server, -1 on timeout.
  double probe_key(int index) {
    const char letter = (char)('q' + index % 4);
    press(XStringToKeysym(std::string(1, letter).c_str()));
    // The letter reaches the input line before Return is pressed.
    idle(30);
    const std::string want(1, letter);
    const int64_t pressed = now_us();
    press(XK_Return);
    const int64_t deadline = pressed + 1000000;
    int64_t seen = 0;
    while (!seen && now_us() < deadline) step(deadline, nullptr, -1, &want), seen = line_seen_us_;
    line_seen_us_ = 0;
    return seen ? (double)(seen - pressed) / 1000.0 : -1;
  }

  bool wait_for_line(const char* prefix, int ms) {
    const int64_t end = now_us() + (int64_t)ms * 1000;
    prefix_ = prefix;
    prefix_seen_ = false;
    while (!prefix_seen_ && now_us() < end) step(end, nullptr, -1, nullptr);
    prefix_ = nullptr;
    return prefix_seen_;
  }

  bool closed() const { return closed_; }
  double stream_rate_achieved() const {
    const double s = (double)(now_us() - stream_start_us_) / 1e6;
    return s > 0 ? (double)stream_sent_ / s : 0;
  }

  void send(const std::string& text) {
    out_ += text;
    flush_pending_all();
  }

 private:
  void press(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XFlush(dpy_);
  }

  // Background text due by now goes into the queue, whole lines only.
  void queue_stream() {
    if (rate_ <= 0) return;
    const double due = rate_ * (double)(now_us() - stream_start_us_) / 1e6;
    // The client may fall behind; the queue then stays short and the
    // achieved rate says so.
    while ((double)stream_sent_ < due && out_.size() < 256 * 1024) {
      out_ += stream_line();
    }
  }

  // A line of game text: words in yellow, blue, cyan and white, a colour
  // change every 15-20 bytes.
  std::string stream_line() {
    static const char* const colours[] = {"\x1b[0m\x1b[33m", "\x1b[0m\x1b[34m", "\x1b[1m\x1b[36m",
                                          "\x1b[0m\x1b[37m", "\x1b[1m\x1b[33m"};
    std::string line;
    int width = 0;
    while (width < 76) {
      line += colours[rng_() % 5];
      const int words = 2 + (int)(rng_() % 3);
      for (int w = 0; w < words; w++) {
        const int len = 2 + (int)(rng_() % 6);
        for (int i = 0; i < len; i++) line += (char)('a' + rng_() % 26);
        line += ' ';
        width += len + 1;
      }
    }
    line += "\r\n";
    stream_sent_ += (int64_t)line.size();
    return line;
  }

  void flush_pending() {
    while (!out_.empty()) {
      const int n = SSL_write(ssl_, out_.data(), (int)std::min<size_t>(out_.size(), 16384));
      if (n <= 0) {
        const int e = SSL_get_error(ssl_, n);
        if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ) closed_ = true;
        return;
      }
      out_.erase(0, (size_t)n);
    }
  }

  // Writes everything queued, waiting for the socket; the time of the last
  // byte's write.
  int64_t flush_pending_all() {
    const int64_t give_up = now_us() + 5000000;
    while (!out_.empty() && !closed_ && now_us() < give_up) {
      flush_pending();
      if (out_.empty()) break;
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 5);
      read_client(nullptr);
    }
    return now_us();
  }

  void read_client(const std::string* want) {
    char buf[4096];
    for (;;) {
      const int n = SSL_read(ssl_, buf, sizeof buf);
      if (n <= 0) {
        const int e = SSL_get_error(ssl_, n);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) closed_ = true;
        return;
      }
      const int64_t t = now_us();
      for (int i = 0; i < n; i++) {
        if (buf[i] == '\r') continue;
        if (buf[i] != '\n') {
          if (in_.size() < 4096) in_ += buf[i];
          continue;
        }
        if (want && in_ == *want && !line_seen_us_) line_seen_us_ = t;
        if (prefix_ && in_.compare(0, strlen(prefix_), prefix_) == 0) prefix_seen_ = true;
        in_.clear();
      }
    }
  }

  // Drops the damage reports already queued.
  void drain_x() {
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
    }
  }

  // Does the damaged rectangle show the probe's colour? The probe starts at
  // the left margin, so the left part of any rectangle over it holds some
  // of its glyphs.
  bool shows_probe(const XRectangle& r, int colour) {
    if (r.width < 8 || r.height < 4) return false;
    const int w = std::min<int>(r.width, 160);
    XImage* img = XGetImage(dpy_, root_, r.x, r.y, (unsigned)w, r.height, AllPlanes, ZPixmap);
    if (!img) return false;
    bool found = false;
    for (int yy = 0; yy < r.height && !found; yy++)
      for (int xx = 0; xx < w && !found; xx++)
        found = is_probe_pixel(XGetPixel(img, xx, yy), colour);
    XDestroyImage(img);
    return found;
  }

  // One turn of the loop: stream out, client lines in, damage reports. With
  // seen set, the first report after the probe (colour -1: any report, else
  // one whose picture shows that probe colour) sets *seen to its time.
  void step(int64_t deadline, int64_t* seen, int colour, const std::string* want) {
    queue_stream();
    flush_pending();
    pollfd p[2] = {{fd_, POLLIN, 0}, {ConnectionNumber(dpy_), POLLIN, 0}};
    if (!out_.empty()) p[0].events |= POLLOUT;
    int64_t wait_us = deadline - now_us();
    if (rate_ > 0) wait_us = std::min<int64_t>(wait_us, 1000);
    if (!XPending(dpy_)) poll(p, 2, (int)std::max<int64_t>(0, (wait_us + 999) / 1000));
    const int64_t t = now_us();
    read_client(want);
    while (XPending(dpy_)) {
      XEvent ev;
      XNextEvent(dpy_, &ev);
      if (!seen || *seen || ev.type != damage_event_) continue;
      const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
      if (colour < 0 || shows_probe(d->area, colour)) *seen = t;
    }
  }

  Display* dpy_;
  SSL* ssl_;
  int fd_;
  Window root_ = 0;
  int damage_event_ = 0;
  std::string out_, in_;
  bool closed_ = false;
  double rate_ = 0;
  int64_t stream_start_us_ = 0, stream_sent_ = 0;
  std::mt19937 rng_{7};
  const char* prefix_ = nullptr;
  bool prefix_seen_ = false;
  int64_t line_seen_us_ = 0;
};

// The client's top-level window: the one carrying its pid.
Window find_window(Display* dpy, pid_t pid) {
  const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
  Window root_ret, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_ret, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; i++) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data) {
      XWindowAttributes a;
      if (items == 1 && *(unsigned long*)data == (unsigned long)pid &&
          XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

int fail(const char* what) {
  fprintf(stderr, "latency_bench: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: latency_bench CLIENT CERT KEY [LINES] [SEED]\n");
    return 2;
  }
  const int lines = argc > 4 ? std::max(1, atoi(argv[4])) : 80;
  std::mt19937 rng(argc > 5 ? (unsigned)atoi(argv[5]) : 1u);
  signal(SIGPIPE, SIG_IGN);

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return fail("cannot open the display (DISPLAY)");
  int ev, er, major, minor;
  if (!XTestQueryExtension(dpy, &ev, &er, &major, &minor)) return fail("no XTest extension");

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, argv[2]) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, argv[3], SSL_FILETYPE_PEM) != 1)
    return fail("cannot load the certificate and key");

  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener < 0 || bind(listener, (sockaddr*)&addr, sizeof addr) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, (sockaddr*)&addr, &len) != 0)
    return fail("cannot listen on loopback");

  // The client, with the server's address and certificate in its environment.
  std::vector<std::string> env_store;
  for (char** e = environ; *e; e++) {
    if (strncmp(*e, "VORNHOLD_GAME_SERVER=", 21) && strncmp(*e, "VORNHOLD_CA_FILE=", 17))
      env_store.push_back(*e);
  }
  env_store.push_back("VORNHOLD_GAME_SERVER=127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
  env_store.push_back(std::string("VORNHOLD_CA_FILE=") + argv[2]);
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  char* client_argv[] = {argv[1], nullptr};
  // The client's own output goes to CLIENT_LOG (default: nowhere).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const char* log = getenv("CLIENT_LOG");
  posix_spawn_file_actions_addopen(&actions, 1, log ? log : "/dev/null",
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[1], &actions, nullptr, client_argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return fail("cannot start the client");

  int result = 1;
  pollfd lp{listener, POLLIN, 0};
  if (poll(&lp, 1, 30000) == 1) {
    const int fd = accept(listener, nullptr, nullptr);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
      bench b(dpy, ssl, fd);
      if (!b.init_damage()) {
        result = fail("no DAMAGE extension");
      } else if (!b.wait_for_line("", 20000)) {
        result = fail("no greeting from the client");
      } else {
        b.send("Welcome to the latency bench.\r\n");
        Window win = 0;
        for (int i = 0; i < 200 && !(win = find_window(dpy, pid)); i++) b.idle(50);
        if (!win) {
          result = fail("the client's window did not appear");
        } else {
          XSetInputFocus(dpy, win, RevertToParent, CurrentTime);
          XRaiseWindow(dpy, win);
          XSync(dpy, False);
          // Start-up repaints and the first status report settle.
          b.idle(2000);
          std::uniform_int_distribution<int> gap(20, 180);
          series idle_line{"wire to screen, idle"}, idle_key{"key to wire, idle"};
          series flood_line{"wire to screen, 5 MB/s stream"},
              flood_key{"key to wire, 5 MB/s stream"};
          auto record = [](series& s, double ms) {
            if (ms < 0) s.timeouts++;
            else s.ms.push_back(ms);
          };
          for (int i = 0; i < lines && !b.closed(); i++) {
            b.idle(gap(rng));
            record(idle_line, b.probe_line(i));
          }
          for (int i = 0; i < lines / 4 + 1 && !b.closed(); i++) {
            b.idle(gap(rng));
            record(idle_key, b.probe_key(i));
          }
          b.set_stream_rate(5e6);
          b.idle(1000);
          for (int i = 0; i < lines && !b.closed(); i++) {
            b.idle(gap(rng));
            record(flood_line, b.probe_line(i));
          }
          for (int i = 0; i < lines / 4 + 1 && !b.closed(); i++) {
            b.idle(gap(rng));
            record(flood_key, b.probe_key(i));
          }
          const double achieved = b.stream_rate_achieved();
          b.set_stream_rate(0);
          idle_line.print();
          idle_key.print();
          flood_line.print();
          flood_key.print();
          printf("background stream: %.2f MB/s achieved\n", achieved / 1e6);
          result = b.closed() ? fail("the client closed the connection") : 0;
        }
      }
    } else {
      result = fail("TLS handshake failed");
      ERR_print_errors_fp(stderr);
    }
    SSL_free(ssl);
    close(fd);
  } else {
    result = fail("the client did not connect");
  }
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; i++) usleep(20000);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(listener);
  SSL_CTX_free(ctx);
  XCloseDisplay(dpy);
  return result;
}
