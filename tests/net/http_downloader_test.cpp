// The downloader against nginx on loopback and against a scripted raw
// server for the faults a real network brings.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/http_downloader.h"
#include "tests/net/http_test_servers.h"
#include "tests/net/net_test_support.h"
#include "tests/support/log_capture.h"

namespace {

// The same seed gives the same bytes, so a failure can be repeated. Each byte comes from bits 16
// to 23, as the lowest bits of such a generator repeat after a few steps. Unsigned overflow is
// intended and well defined.
std::string random_bytes(size_t n, unsigned seed) {
  std::string s(n, 0);
  unsigned x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; i++) {
    x = x * 1103515245u + 12345u;
    s[i] = (char)(x >> 16);
  }
  return s;
}

// Records both kinds of callback: the pairs of received and expected bytes, and the data itself.
// The downloader gets its address, so it must outlive the download.
struct progress_log {
  std::vector<std::pair<int64_t, int64_t>> calls;
  std::string data;
  static void progress(void* u, int64_t received, int64_t expected) {
    static_cast<progress_log*>(u)->calls.push_back({received, expected});
  }
  static int collect(void* u, const char* d, int n) {
    // Appends by length, since the data may contain zero bytes.
    static_cast<progress_log*>(u)->data.append(d, (size_t)n);
    return 1;
  }
};

// The server is declared last and so destroyed first, before the folder that holds its files.
class NginxDownloads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nginx_server::available()) GTEST_SKIP() << "nginx not installed";
    www = dir.file("www");
    ASSERT_EQ(0, mkdir(www.c_str(), 0700));
    ASSERT_EQ(0, mkdir((www + "/soundpack").c_str(), 0700));
    ASSERT_TRUE(server.start(dir.file("nginx"), www)) << server.error();
  }
  temp_dir dir;
  std::string www;
  nginx_server server;
};

TEST_F(NginxDownloads, FileAndCallbackModesDeliverEveryByteWithProgress) {
  log_capture log;
  const std::string body = random_bytes(1 << 20, 7);
  // The caller passes this name with its plain space; the log check at the end shows that it went
  // out as "%20".
  write_bytes(www + "/soundpack/big bell.ogg", body);
  const std::string dest = dir.file("out.bin");

  pelk_http_downloader file_mode;
  progress_log p;
  file_mode.set_progress_callback(progress_log::progress, &p);
  // The address to connect to and the name given to download() are separate: the latter is what
  // goes into the Host header.
  ASSERT_EQ(1, file_mode.set_connection("127.0.0.1", server.port(), 0));
  ASSERT_EQ(1, file_mode.download("localhost", "/soundpack/big bell.ogg", dest.c_str()));
  // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of random bytes.
  EXPECT_TRUE(slurp(dest) == body);
  EXPECT_EQ((int64_t)body.size(), file_mode.get_expected());
  ASSERT_GE(p.calls.size(), 2u);
  // The first report comes with the length already known but nothing received, the last when all
  // of it is there.
  EXPECT_EQ(std::make_pair(int64_t(0), (int64_t)body.size()), p.calls.front());
  EXPECT_EQ(std::make_pair((int64_t)body.size(), (int64_t)body.size()), p.calls.back());

  pelk_http_downloader callback_mode;
  progress_log c;
  callback_mode.set_data_callback(progress_log::collect, &c);
  ASSERT_EQ(1, callback_mode.set_connection("127.0.0.1", server.port(), 0));
  // No destination is given here: with a data callback the bytes go to the callback, and asking
  // for a file as well is refused, as the last test shows.
  ASSERT_EQ(1, callback_mode.download("localhost", "/soundpack/big bell.ogg"));
  EXPECT_TRUE(c.data == body);
  EXPECT_NE(std::string::npos,
            server.access_log().find("GET /soundpack/big%20bell.ogg HTTP/1.1\" 200"));
}

TEST_F(NginxDownloads, NotFoundLeavesTheDestinationAsItWas) {
  log_capture log;
  const std::string dest = dir.file("kept.bin");
  write_bytes(dest, "old contents");
  pelk_http_downloader d;
  ASSERT_EQ(1, d.set_connection("127.0.0.1", server.port(), 0));
  // The error page must not replace the file that is already there.
  EXPECT_EQ(0, d.download("localhost", "/soundpack/missing.ogg", dest.c_str()));
  EXPECT_EQ(404, d.get_status_code());
  EXPECT_EQ("old contents", slurp(dest));
  EXPECT_TRUE(log.contains(
      "Warning in pelk_http_downloader::callback_message_received(), download failed for file '" +
      dest + "'.  Aborting download.\n"));

  // The same downloader is used again after a failure, this time with a destination that does not
  // exist and must not be created.
  const std::string fresh = dir.file("never.bin");
  EXPECT_EQ(0, d.download("localhost", "/nothing", fresh.c_str()));
  EXPECT_FALSE(path_exists(fresh));
}

// ---------------------------------------------------------------------------
// Scripted server

const char expected_request[] =
    "GET /soundpack/x.ogg HTTP/1.1\r\nHost: web.test\r\nContent-Length: 0\r\n"
    "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";

TEST(RawServerDownloads, ExactRequestAndEveryFramingThatEndsProperly) {
  log_capture log;
  const std::string body = random_bytes(30000, 3);
  raw_http_server server([&](int fd, const std::string& request) {
    // The space after the path is part of the request line, so only the exact path matches.
    if (request.find("/chunked ") != std::string::npos) {
      raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      // 30,000 bytes go out as four chunks of 7,000 and one of 2,000; substr() cuts the last one
      // to what is left.
      for (size_t at = 0; at < body.size(); at += 7000) {
        const std::string piece = body.substr(at, 7000);
        char size[16];
        snprintf(size, sizeof size, "%zx\r\n", piece.size());
        raw_http_server::send_all(fd, size + piece + "\r\n");
      }
      raw_http_server::send_all(fd, "0\r\n\r\n");
      // The connection is held open, so the client has to see the end from the zero chunk and
      // cannot rely on a close.
      raw_http_server::wait_for_close(fd, 3000);
    } else if (request.find("/until-close ") != std::string::npos) {
      // Neither a length nor chunks: here the closing of the connection is the only sign of the
      // end.
      raw_http_server::send_all(fd, "HTTP/1.0 200 OK\r\n\r\n" + body);
    } else {
      // An interim answer first, then the file with its length.
      raw_http_server::send_all(fd, "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n");
      raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\n\r\n" + body);
      raw_http_server::wait_for_close(fd, 3000);
    }
    return false;
  });
  temp_dir dir;
  for (const char* path : {"/soundpack/x.ogg", "/chunked", "/until-close"}) {
    SCOPED_TRACE(path);
    const std::string dest = dir.file("out");
    pelk_http_downloader d;
    progress_log p;
    d.set_progress_callback(progress_log::progress, &p);
    ASSERT_EQ(1, d.set_connection("127.0.0.1", server.port(), 0));
    ASSERT_EQ(1, d.download("web.test", path, dest.c_str()));
    EXPECT_TRUE(slurp(dest) == body);
    ASSERT_FALSE(p.calls.empty());
    // Without an announced length the expected size is reported as -1.
    const int64_t total = std::string(path) == "/soundpack/x.ogg" ? (int64_t)body.size() : -1;
    EXPECT_EQ(total, p.calls.back().second);
  }
  ASSERT_FALSE(server.requests().empty());
  // Compares the whole text, so a changed, added or reordered header fails. The first request
  // belongs to the first path of the loop.
  EXPECT_EQ(expected_request, server.requests()[0]);
}

// script plays the server for one connection; log_line is a part of the text the downloader must
// log for that fault.
struct fault_case {
  const char* name;
  std::function<bool(int, const std::string&)> script;
  const char* log_line;
};

// Promises 100 bytes; the scripts that use it send fewer or more.
const std::string ok_head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";

TEST(RawServerDownloads, FaultsFailAndDiscardThePartialFile) {
  const std::vector<fault_case> cases = {
      {"truncated body",
       [](int fd, const std::string&) {
         raw_http_server::send_all(fd, ok_head + std::string(50, 'x'));
         return false;
       },
       "connection closed before the end of the response."},
      {"early close after the headers",
       [](int fd, const std::string&) {
         raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         return false;
       },
       "connection closed before the end of the response."},
      {"closed before any answer", [](int, const std::string&) { return false; },
       "connection closed before the end of the response."},
      {"reset inside the body",
       [](int fd, const std::string&) {
         raw_http_server::send_all(fd, ok_head + std::string(60, 'x'));
         // Gives the client time to read the 60 bytes first, because a reset can throw away data
         // that has not been read yet.
         usleep(100 * 1000);
         close_with_reset(fd);
         return true;
       },
       "blocking read failed, unknown file state.  Deleting file."},
      {"endless header line",
       [](int fd, const std::string&) {
         // The line never ends, so the client has to stop at its own limit of 8,192 bytes.
         raw_http_server::send_all(fd, "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(100000, 'a'));
         raw_http_server::wait_for_close(fd, 3000);
         return false;
       },
       "line longer than 8192 bytes."},
      {"overlong chunk size line",
       [](int fd, const std::string&) {
         // Zeros keep the value at 0 however many arrive, so only the length of the line can give
         // this away.
         raw_http_server::send_all(
             fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(5000, '0'));
         raw_http_server::wait_for_close(fd, 3000);
         return false;
       },
       "line longer than 1024 bytes."},
      {"chunk size beyond 64 bits",
       [](int fd, const std::string&) {
         // Twenty hex digits are 80 bits, while 64 bits hold sixteen digits.
         raw_http_server::send_all(
             fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n");
         raw_http_server::wait_for_close(fd, 3000);
         return false;
       },
       "bad chunk size line"},
      {"more body than announced",
       [](int fd, const std::string&) {
         // 30 bytes more than promised. They must count as an error and not be dropped quietly.
         raw_http_server::send_all(fd, ok_head + std::string(130, 'x'));
         return false;
       },
       "data after the end of the response."},
      {"silence",
       [](int fd, const std::string&) {
         // Longer than the client's idle limit of 800 ms and the four seconds allowed below, so a
         // client that merely waited for the server to close would fail the test.
         raw_http_server::wait_for_close(fd, 5000);
         return false;
       },
       "nothing from the server for 800 ms."},
      {"not found",
       [](int fd, const std::string&) {
         raw_http_server::send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!");
         return false;
       },
       "download failed for file"},
  };
  temp_dir dir;
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new log for each case, so that a line from an earlier fault cannot satisfy the check.
    log_capture log;
    raw_http_server server(c.script);
    const std::string dest = dir.file("partial.bin");
    pelk_http_downloader d;
    d.set_idle_timeout(800);
    ASSERT_EQ(1, d.set_connection("127.0.0.1", server.port(), 0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, d.download("web.test", "/f", dest.c_str()));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // The cases share one path, so each relies on the one before having removed its file.
    EXPECT_FALSE(path_exists(dest));
    EXPECT_TRUE(log.contains(c.log_line)) << log.text();
  }
}

TEST(RawServerDownloads, RefusesToRunWithoutAnAddressOrWithMixedModes) {
  log_capture log;
  temp_dir dir;
  const std::string dest = dir.file("x");
  pelk_http_downloader unresolved;
  EXPECT_EQ(0, unresolved.download("h", "/", dest.c_str()));
  EXPECT_TRUE(log.contains("no server address"));
  EXPECT_EQ(0, unresolved.set_connection(nullptr, 80, 0));
  EXPECT_TRUE(log.contains("Error in pelk_http_downloader::set_connection(), NULL host name.\n"));

  pelk_http_downloader refused;
  // This succeeds although nothing listens on the port: the connection is only made in download().
  ASSERT_EQ(1, refused.set_connection("127.0.0.1", unused_loopback_port(), 0));
  EXPECT_EQ(0, refused.download("h", "/", dest.c_str()));
  EXPECT_TRUE(log.contains("Error in pelk_http_downloader::download(), connect failed.\n"));

  pelk_http_downloader mixed;
  progress_log p;
  mixed.set_data_callback(progress_log::collect, &p);
  // No address has been set either, yet the message about mixed modes must appear, so that check
  // cannot wait behind the one for an address.
  EXPECT_EQ(0, mixed.download("h", "/", dest.c_str()));
  EXPECT_TRUE(log.contains("attempt to do file based download after setting data callback."));
  EXPECT_FALSE(path_exists(dest));
}

}  // namespace
