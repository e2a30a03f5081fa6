/*
 * Keeps named text values in a wxFileConfig file. kx_open_wx_config_store() works out the path and
 * builds the store, whose methods convert between the program's UTF-8 text and wxString. Changes
 * gather in memory and reach the file on flush() or when the store is destroyed.
 */
#include "config/wx_config_store.h"

#include <wx/fileconf.h>

#include "support/platform.h"

kx_wx_config_store::kx_wx_config_store(const std::string& file_path)
    : config_(std::make_unique<wxFileConfig>("Vornhold", wxEmptyString,
                                             wxString::FromUTF8(file_path.c_str()), wxEmptyString,
                                             wxCONFIG_USE_LOCAL_FILE)) {
  // The identifier is nobody else's business.
  config_->SetUmask(0077);
}

kx_wx_config_store::~kx_wx_config_store() {
  if (config_) config_->Flush();
}

bool kx_wx_config_store::read_text(const char* name, std::string& out) {
  wxString value;
  // With a null name or no such entry, out keeps its old content.
  if (!name || !config_->Read(wxString::FromUTF8(name), &value)) return false;
  out = std::string(value.utf8_str());
  return true;
}

bool kx_wx_config_store::write_text(const char* name, const char* value) {
  if (!name) return false;
  // A null value is stored as empty text; the entry is not removed.
  return config_->Write(wxString::FromUTF8(name), wxString::FromUTF8(value ? value : ""));
}

bool kx_wx_config_store::delete_entry(const char* name) {
  // The true also removes the entry's group once it is left empty.
  return name && config_->DeleteEntry(wxString::FromUTF8(name), true);
}

bool kx_wx_config_store::delete_all() {
  // Removes the file too; the next flush writes it anew.
  return config_->DeleteAll();
}

bool kx_wx_config_store::flush() { return config_->Flush(); }

std::string kx_wx_config_store_path() {
  std::string folder = pelk_app_data_folder();
  if (folder.empty()) return std::string();
  return folder + "/Vornhold.conf";
}

std::unique_ptr<kx_config_store> kx_open_wx_config_store() {
  std::string path = kx_wx_config_store_path();
  if (path.empty()) return nullptr;
  return std::make_unique<kx_wx_config_store>(path);
}
