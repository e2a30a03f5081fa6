/*
 * Maps menu ids to web pages and builds their addresses. A lookup in a constant table gives the
 * page, and its reference flag decides which host and port pelk_web_page_url() puts before the
 * path. The reference server is worked out from the environment on each call, with the build
 * values as fallback, and nothing is cached.
 */
#include "app/core/web_pages.h"

#include <cstdlib>

#include "net/server_address.h"
#include "support/debug_log.h"

#ifndef VH_REFERENCE_HOST
#define VH_REFERENCE_HOST "www.vornhold.net"
#endif
#ifndef VH_REFERENCE_PORT
#define VH_REFERENCE_PORT 8080
#endif

namespace {

// The main page must stay first, as pelk_main_web_page() returns entry 0. The other entries are
// found by id, so their order is free. Paths start with a slash because the URL is joined without
// a separator.
const pelk_web_page pages[] = {
    {79, false, "/?kx", "\nOpening the main Vornhold web page in your browser..."},
    {80, false, "/forum", "\nOpening the Vornhold Player Forums in your browser..."},
    {82, true, "/help", "\nOpening the help page search engine in your browser..."},
    {83, false, "/maps?kx", "\nOpening the Vornhold Maps page in your web browser..."},
    {86, false, "/quests?kx", "\nOpening the Vornhold Quest Guides in your web browser..."},
    {85, true, "/spells", "\nOpening the Vornhold Spells and Skills page in your web browser..."},
    {84, true, "/shops", "\nOpening the Vornhold Stores and Shops page in your web browser..."},
    {88, true, "/rules", "\nOpening the Vornhold Rules in your web browser..."},
    {89, true, "/commands", "\nOpening the Vornhold Command list in your web browser..."},
    {90, true, "/socials", "\nOpening the Vornhold Social list in your web browser..."},
    {91, true, "/faq", "\nOpening the Vornhold FAQ in your web browser..."},
    {92, true, "/changes", "\nOpening the Vornhold Changelog in your web browser..."},
};

// Port 80 is left out as the default of http: "::1" with 8080 gives "[::1]:8080", with 80 just
// "[::1]".
std::string with_port(const std::string& host, int port) {
  // A bare IPv6 address needs brackets before a port can follow.
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != 80) h += ":" + std::to_string(port);
  return h;
}

}  // namespace

// The pointer refers to the static table, so it stays valid and the caller must not free it.
const pelk_web_page* pelk_web_page_for_menu(int menu_id) {
  for (const auto& p : pages)
    if (p.menu_id == menu_id) return &p;
  return nullptr;
}

const pelk_web_page& pelk_main_web_page() { return pages[0]; }

namespace {

// The override's host and port, with the build values where it is silent;
// a malformed port keeps the default port (logged).
void reference_server(std::string& host, int& port) {
  host = VH_REFERENCE_HOST;
  port = VH_REFERENCE_PORT;
  const char* v = getenv("VORNHOLD_REFERENCE_SERVER");
  // An empty variable counts as unset.
  if (!v || !*v) return;
  std::string h;
  int p = VH_REFERENCE_PORT;
  if (!split_host_port(v, h, p) && debug_level >= 1)
    debug_log(
        "Warning in pelk_reference_host(), ignoring malformed port in VORNHOLD_REFERENCE_SERVER.\n");
  // Host and port fall back separately: an override that yields no host keeps the build host but
  // still sets the port.
  if (!h.empty()) host = h;
  port = p;
}

}  // namespace

std::string pelk_reference_host() {
  std::string host;
  int port;
  reference_server(host, port);
  return host;
}

int pelk_reference_port() {
  std::string host;
  int port;
  reference_server(host, port);
  return port;
}

std::string pelk_web_site_address() { return with_port(web_server_host(), web_server_port()); }

std::string pelk_web_page_url(const pelk_web_page& page) {
  const std::string host = page.reference ? with_port(pelk_reference_host(), pelk_reference_port())
                                          : pelk_web_site_address();
  return "http://" + host + page.path;
}
