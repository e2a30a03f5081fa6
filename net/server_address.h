// Where the client connects: the game server and the web server that serves
// the sound pack. The build fixes the defaults; for development and tests the
// environment overrides them:
//   VORNHOLD_GAME_SERVER  "host" or "host:port" (default port 3102)
//   VORNHOLD_WEB_SERVER   "host" or "host:port" (default port 80)
//   VORNHOLD_CA_FILE      PEM file of extra trusted certificates
// A malformed port in an override is logged and ignored.
#pragma once

#include <string>

// The game server's host name.
std::string game_server_host();
// The port to connect to: a port typed with "connect" (> 0) wins, then the
// override's port, then the build default.
int game_server_port(int typed_port);

std::string web_server_host();
int web_server_port();

// The extra CA file named by VORNHOLD_CA_FILE, "" when unset.
std::string extra_ca_file();

// Splits "host" or "host:port". Returns 1 with host (and port when one was
// given, else left as it is); 0 when the text is empty or the port is not
// 1..65535 (host is still set when present).
int split_host_port(const char* text, std::string& host, int& port);
