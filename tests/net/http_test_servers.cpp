#include "tests/net/http_test_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

const char* nginx_program() {
  static const char* const candidates[] = {"/usr/sbin/nginx", "/usr/bin/nginx",
                                           "/usr/local/sbin/nginx"};
  for (const char* c : candidates) {
    if (access(c, X_OK) == 0) return c;
  }
  return nullptr;
}

// Connects and closes without sending a request, which is enough to tell that something listens on
// the port.
bool can_connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback_address();
  a.sin_port = htons((uint16_t)port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The check on pid matters: kill() with 0 or -1 would signal a whole process group or every
// process it may reach. SIGTERM gets 200 * 10 ms = 2 s, then SIGKILL follows. Both ways reap the
// child, so no zombie stays.
void end_process(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; i++) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10 * 1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool path_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------

nginx_server::~nginx_server() { stop(); }

bool nginx_server::available() { return nginx_program() != nullptr; }

bool nginx_server::start(const std::string& work_dir, const std::string& www_root) {
  const char* program = nginx_program();
  if (!program) {
    error_ = "nginx not installed";
    return false;
  }
  work_dir_ = work_dir;
  mkdir(work_dir.c_str(), 0700);
  // nginx cannot report a kernel-chosen port: probe a free one and retry
  // when another process takes it first.
  for (int attempt = 0; attempt < 5; attempt++) {
    port_ = unused_loopback_port();
    const std::string conf = work_dir + "/nginx.conf";
    std::ostringstream c;
    if (geteuid() == 0) c << "user root;\n";  // the workers must read a 0700 folder
    c << "worker_processes 1;\n"
      << "pid " << work_dir << "/nginx.pid;\n"
      << "error_log " << work_dir << "/error.log warn;\n"
      << "events { worker_connections 64; }\n"
      << "http {\n"
      << "  access_log " << work_dir << "/access.log;\n"
      << "  client_body_temp_path " << work_dir << "/client_temp;\n"
      << "  proxy_temp_path " << work_dir << "/proxy_temp;\n"
      << "  fastcgi_temp_path " << work_dir << "/fastcgi_temp;\n"
      << "  uwsgi_temp_path " << work_dir << "/uwsgi_temp;\n"
      << "  scgi_temp_path " << work_dir << "/scgi_temp;\n"
      << "  default_type application/octet-stream;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port_ << ";\n"
      << "    server_name localhost;\n"
      << "    root " << www_root << ";\n"
      << "  }\n"
      << "}\n";
    write_bytes(conf, c.str());
    std::vector<std::string> args = {
        program, "-p", work_dir, "-c", conf, "-e", work_dir + "/error.log", "-g", "daemon off;"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string out = work_dir + "/nginx.out";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawn(&pid_, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      error_ = "nginx could not be started";
      return false;
    }
    for (int i = 0; i < 500; i++) {
      // Listening, and done writing its own files (the pid file comes last).
      if (can_connect(port_) && path_exists(work_dir + "/nginx.pid")) return true;
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(20 * 1000);
    }
    stop();
    error_ = "nginx did not listen: " + slurp(work_dir + "/error.log") + slurp(out);
  }
  return false;
}

void nginx_server::stop() {
  end_process(pid_);
  pid_ = -1;
}

std::string nginx_server::access_log() const { return slurp(work_dir_ + "/access.log"); }

// ---------------------------------------------------------------------------

raw_http_server::raw_http_server(handler h) : handler_(std::move(h)) {
  thread_ = std::thread([this] { serve(); });
}

// The thread sees the flag within about 50 ms when idle, but a head being read or a running
// handler has to finish first.
raw_http_server::~raw_http_server() {
  stopping_ = true;
  thread_.join();
}

std::vector<std::string> raw_http_server::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void raw_http_server::send_all(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test program.
    ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += (size_t)n;
  }
}

bool raw_http_server::stream_until_closed(int fd, const std::string& head,
                                          const std::function<std::string()>& next, int pause_us,
                                          int64_t max_bytes, int max_ms, int64_t* sent) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  int64_t total = 0;
  bool closed = false;
  std::string piece = head;
  while (!closed && total < max_bytes && std::chrono::steady_clock::now() < end) {
    size_t at = 0;
    while (at < piece.size()) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 50) != 1) {
        if (std::chrono::steady_clock::now() >= end) break;
        continue;
      }
      ssize_t n = send(fd, piece.data() + at, piece.size() - at, MSG_NOSIGNAL);
      if (n <= 0) {
        closed = true;
        break;
      }
      at += (size_t)n;
      total += n;
    }
    if (closed) break;
    if (pause_us > 0) usleep((useconds_t)pause_us);
    piece = next();
  }
  if (sent) *sent = total;
  return closed;
}

void raw_http_server::wait_for_close(int fd, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[512];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    // Received data is discarded; 0 is an orderly close, a negative result an error such as a
    // reset.
    if (recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

void raw_http_server::serve() {
  while (!stopping_) {
    pollfd p{listener_.fd(), POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    int fd = accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string head;
    char buf[1024];
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Stops at the empty line, at the size limit, after 5 s or when the peer closes. The handler
    // may thus get a partial head, or one with body bytes behind it.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
           std::chrono::steady_clock::now() < end) {
      pollfd q{fd, POLLIN, 0};
      if (poll(&q, 1, 50) != 1) continue;
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, (size_t)n);
    }
    {
      // The lock ends before the handler runs, so requests() can be called meanwhile.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head);
    }
    if (!handler_(fd, head)) close(fd);
  }
}
