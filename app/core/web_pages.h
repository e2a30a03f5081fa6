// The game's web pages that the menus and the logo open: each page's host
// (the main web host on its standard port, or the reference host on port
// 8080), path and the line shown once the browser was asked to open it.
// The hosts are build constants that the environment can override:
//   VORNHOLD_WEB_SERVER        "host" or "host:port" (the main web host;
//                              also the sound pack's server)
//   VORNHOLD_REFERENCE_SERVER  "host" or "host:port" (default port 8080)
#pragma once

#include <string>

struct pelk_web_page {
  int menu_id;
  bool reference;  // on the reference host, else the main web host
  const char* path;
  const char* message;
};

// The page behind a menu id of the Online Info and Maps menus; null for
// any other id. The logo opens pelk_main_web_page().
const pelk_web_page* pelk_web_page_for_menu(int menu_id);
const pelk_web_page& pelk_main_web_page();

// "http://" + host (+ ":" + port unless it is the scheme's default) + path.
std::string pelk_web_page_url(const pelk_web_page& page);

// The main web host as the logo shows it (host, with ":port" when not 80).
std::string pelk_web_site_address();
std::string pelk_reference_host();
int pelk_reference_port();
