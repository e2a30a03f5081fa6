// The per-user key/value store that keeps the client identifier (the
// toolkit's configuration store in the client). Values are texts under flat
// names; integers are stored as decimal text.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

class kx_config_store {
 public:
  virtual ~kx_config_store() = default;
  // True when the value exists; out receives it.
  virtual bool read_text(const char* name, std::string& out) = 0;
  virtual bool write_text(const char* name, const char* value) = 0;
  // Removes the value (and a group it leaves empty).
  virtual bool delete_entry(const char* name) = 0;
  // Removes every value under the application's key.
  virtual bool delete_all() = 0;
  // Makes the writes durable; also done when the store is closed.
  virtual bool flush() = 0;
};

// Opens the store; null when it cannot be created.
using kx_config_store_opener = std::function<std::unique_ptr<kx_config_store>()>;

// A store that lives in memory; the map outlives the store objects so that
// "reopening" sees earlier writes.
class kx_memory_config_store : public kx_config_store {
 public:
  explicit kx_memory_config_store(std::map<std::string, std::string>& values) : values_(values) {}
  bool read_text(const char* name, std::string& out) override;
  bool write_text(const char* name, const char* value) override;
  bool delete_entry(const char* name) override;
  bool delete_all() override;
  bool flush() override { return true; }

 private:
  std::map<std::string, std::string>& values_;
};

// Reads prefix + "_" + name as a base-10 number (a missing prefix is spelled
// "(null)"). 1 and *out set on success; 0 when missing or not a number.
int config_read_int(kx_config_store& config, const char* prefix, const char* name, int* out);
// Writes value as "%d" text under prefix + "_" + name.
void config_write_int(kx_config_store& config, const char* prefix, const char* name, int value);
// Parses a whole text as a base-10 int; false for anything else.
bool config_parse_decimal(const std::string& text, int* out);
