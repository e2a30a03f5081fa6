// The settings files of one fuzz run: a configuration directory in the
// scratch folder, emptied before each input.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "config/char_config.h"
#include "fuzz/fuzz_support.h"
#include "support/config_directory.h"
#include "support/xml/xml_writer.h"

namespace fuzz {

// Sets the configuration directory up once; its path.
inline const std::string& config_dir() {
  static std::string dir = [] {
    setenv("APPDATA", scratch_dir().c_str(), 1);
    if (!pelk_client_set_up_config_directory("Vornhold") || !get_config_directory()) abort();
    std::string path = get_config_directory();
    mkdir((path + "/char_configs").c_str(), 0700);
    return path;
  }();
  return dir;
}

inline void remove_files_in(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && name != "char_configs") unlink((dir + "/" + name).c_str());
  }
  closedir(d);
}

inline void empty_config_dir() {
  remove_files_in(config_dir());
  remove_files_in(config_dir() + "/char_configs");
}

// A record as its file holds it: every saved field, in order.
inline std::string file_form(const char_config& record) {
  pelk_xml_string_writer w;
  write_char_config(w, record);
  return w.text();
}

}  // namespace fuzz
