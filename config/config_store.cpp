/*
 * Keeps settings as named text and layers integer reading and writing on top. The integer helpers
 * join prefix and name with an underscore and go through the kx_config_store interface, so they do
 * not depend on the in-memory store defined here. A missing or malformed number reads as failure
 * and leaves the caller's variable unchanged.
 */
#include "config/config_store.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "support/debug_log.h"

namespace {
std::string value_name(const char* prefix, const char* name) {
  return std::string(prefix ? prefix : "(null)") + "_" + (name ? name : "(null)");
}
}  // namespace

bool kx_memory_config_store::read_text(const char* name, std::string& out) {
  auto it = values_.find(name ? name : "");
  if (it == values_.end()) return false;
  out = it->second;
  return true;
}

bool kx_memory_config_store::write_text(const char* name, const char* value) {
  // A null name shares the entry of the empty name, and a null value is stored as empty text.
  values_[name ? name : ""] = value ? value : "";
  return true;
}

bool kx_memory_config_store::delete_entry(const char* name) {
  return values_.erase(name ? name : "") > 0;
}

bool kx_memory_config_store::delete_all() {
  values_.clear();
  return true;
}

bool config_parse_decimal(const std::string& text, int* out) {
  if (text.empty()) return false;
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  long v = strtol(start, &end, 10);
  // Refuses trailing characters, as in "12x", and numbers outside int, which a wider long could
  // still hold.
  if (end == start || *end != 0 || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = (int)v;
  return true;
}

int config_read_int(kx_config_store& config, const char* prefix, const char* name, int* out) {
  if (!name) {
    if (debug_level >= 1) debug_log("Error in config_read_int(), NULL name?");
    return 0;
  }
  std::string text;
  int value = 0;
  if (!config.read_text(value_name(prefix, name).c_str(), text) ||
      !config_parse_decimal(text, &value))
    return 0;
  if (out) *out = value;
  return 1;
}

void config_write_int(kx_config_store& config, const char* prefix, const char* name, int value) {
  if (!prefix && debug_level >= 1) debug_log("Error in config_write_int(), NULL prefix?");
  if (!name && debug_level >= 1) debug_log("Error in config_write_int(), NULL name?");
  // The longest value, -2147483648, needs 12 bytes with its terminator.
  char number[16];
  snprintf(number, sizeof(number), "%d", value);
  if (!config.write_text(value_name(prefix, name).c_str(), number) && debug_level >= 1)
    debug_log("Error in config_write_int(), unable to write '%s'.\n",
              value_name(prefix, name).c_str());
}
