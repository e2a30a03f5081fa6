// Build constants for the servers and their run-time overrides.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "net/server_address.h"

namespace {

// Sets or clears the override variables for one test and restores them.
class env_guard {
 public:
  env_guard() {
    for (const char* name : names) {
      const char* v = getenv(name);
      // The text is copied because the pointer from getenv may not outlive the unsetenv below.
      // had_ keeps a variable set to nothing apart from one that was not set.
      saved_[index(name)] = v ? v : "";
      had_[index(name)] = v != nullptr;
      unsetenv(name);
    }
  }
  ~env_guard() {
    // Runs on an early return from a failed assertion too, so overrides set by one test do not
    // reach the next.
    for (const char* name : names) {
      if (had_[index(name)]) {
        setenv(name, saved_[index(name)].c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  static constexpr const char* names[3] = {"VORNHOLD_GAME_SERVER", "VORNHOLD_WEB_SERVER",
                                           "VORNHOLD_CA_FILE"};
  static int index(const char* name) {
    for (int i = 0; i < 3; ++i) {
      if (std::string(names[i]) == name) return i;
    }
    // Not reached from this class, which passes only entries of names.
    return 0;
  }
  std::string saved_[3];
  bool had_[3] = {false, false, false};
};

}  // namespace

TEST(SplitHostPort, Forms) {
  const struct {
    const char* text;
    int ok;
    const char* host;
    int port;  // expected; 7 means "left as it was"
  } table[] = {
      {"localhost", 1, "localhost", 7},
      {"localhost:4000", 1, "localhost", 4000},
      {"127.0.0.1:1", 1, "127.0.0.1", 1},
      {"127.0.0.1:65535", 1, "127.0.0.1", 65535},
      {"127.0.0.1:65536", 0, "127.0.0.1", 7},
      {"127.0.0.1:0", 0, "127.0.0.1", 7},
      {"host:", 0, "host", 7},
      {"host:12ab", 0, "host", 7},
      {"host:-5", 0, "host", 7},
      {"host:999999999999", 0, "host", 7},
      {":3102", 0, "", 3102},
      {"", 0, "", 7},
  };
  for (const auto& row : table) {
    std::string host = "unchanged";
    int port = 7;
    EXPECT_EQ(row.ok, split_host_port(row.text, host, port)) << row.text;
    EXPECT_EQ(row.host, host) << row.text;
    EXPECT_EQ(row.port, port) << row.text;
  }
}

TEST(ServerAddress, BuildDefaultsWithoutOverrides) {
  env_guard guard;
  EXPECT_FALSE(game_server_host().empty());
  EXPECT_EQ(3102, game_server_port(0));
  // Zero and negative numbers both stand for no typed port.
  EXPECT_EQ(3102, game_server_port(-1));
  EXPECT_FALSE(web_server_host().empty());
  EXPECT_EQ(80, web_server_port());
  EXPECT_EQ("", extra_ca_file());
}

TEST(ServerAddress, EnvironmentOverridesAndTypedPortWins) {
  env_guard guard;
  setenv("VORNHOLD_GAME_SERVER", "127.0.0.1", 1);
  EXPECT_EQ("127.0.0.1", game_server_host());
  // An override without a port replaces only the host; the build's port stays.
  EXPECT_EQ(3102, game_server_port(0));

  // Changing the variable in mid-test works because its value is looked up again on later calls,
  // not kept from the first.
  setenv("VORNHOLD_GAME_SERVER", "localhost:4102", 1);
  EXPECT_EQ("localhost", game_server_host());
  EXPECT_EQ(4102, game_server_port(0));
  EXPECT_EQ(5000, game_server_port(5000));  // typed with "connect"

  // A bad port is ignored, the host still applies.
  setenv("VORNHOLD_GAME_SERVER", "localhost:70000", 1);
  EXPECT_EQ("localhost", game_server_host());
  // 70000 is above 65535, so the port part is refused and the build default comes back, not the
  // 4102 of the step before.
  EXPECT_EQ(3102, game_server_port(0));

  setenv("VORNHOLD_WEB_SERVER", "127.0.0.1:8081", 1);
  EXPECT_EQ("127.0.0.1", web_server_host());
  EXPECT_EQ(8081, web_server_port());

  setenv("VORNHOLD_CA_FILE", "certs/ca.pem", 1);
  EXPECT_EQ("certs/ca.pem", extra_ca_file());
}
