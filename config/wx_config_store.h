// The per-user store on the toolkit's configuration class: a wxFileConfig
// under the application name "Vornhold", kept in the application-data
// folder as "Vornhold.conf".
#pragma once

#include <memory>
#include <string>

#include "config/config_store.h"

class wxFileConfig;

class kx_wx_config_store : public kx_config_store {
 public:
  explicit kx_wx_config_store(const std::string& file_path);
  ~kx_wx_config_store() override;
  bool read_text(const char* name, std::string& out) override;
  bool write_text(const char* name, const char* value) override;
  bool delete_entry(const char* name) override;
  bool delete_all() override;
  bool flush() override;

 private:
  std::unique_ptr<wxFileConfig> config_;
};

// The store's file: application-data folder + "/Vornhold.conf"; empty when
// there is no such folder.
std::string kx_wx_config_store_path();
// Opener for kx_system_config::set_registry_opener(); null without a path.
std::unique_ptr<kx_config_store> kx_open_wx_config_store();
