// The settings files as the reader meets them on disk: the system file
// "vornhold.cfg" (declaration line, system values, vote menu, character
// records) or one character file, in its place or in the older one. What
// was loaded must survive a save and a fresh load unchanged: whatever the
// reader accepts, the writer writes in a form the reader gives back.
#include <cstdint>
#include <string>

#include "config/kx_config.h"
#include "config/system_config.h"
#include "fuzz/config_files.h"

namespace {

struct system_state {
  std::string current_name;
  int audio = 0;
  int voting[3] = {0, 0, 0};
  std::string votes;
  std::string record;
  std::string windows;
  std::string logfile_folder;
};

std::string window_text(const kx_window_record& w) {
  return std::to_string(w.positioned) + " " + std::to_string(w.x) + " " + std::to_string(w.y) +
         " " + std::to_string(w.width) + " " + std::to_string(w.height) + " " +
         std::to_string(w.maximized) + "\n";
}

system_state state_of(const kx_system_config& sys, KxConfig& cfg) {
  system_state s;
  const char_config* current = cfg.current();
  if (!current) __builtin_trap();
  s.current_name = current->name;
  s.audio = cfg.get_system_audio();
  s.voting[0] = sys.last_voting_time();
  s.voting[1] = sys.last_voting_reminder_time();
  s.voting[2] = sys.voting_reminders();
  for (int i = 0; i < kx_system_config::vote_menu_count; i++) {
    if (sys.vote_menu_name(i).empty()) continue;  // only named entries are written
    s.votes += std::to_string(i) + "=" + sys.vote_menu_name(i) + "|" + sys.vote_menu_url(i) + "\n";
  }
  s.windows = window_text(sys.main_window()) + window_text(sys.automap_window());
  s.logfile_folder = sys.logfile_folder();
  // The current record comes back from its own file when its name may be one.
  if (char_config_name_is_safe(current->name)) s.record = fuzz::file_form(*current);
  return s;
}

void system_file(const std::string& bytes) {
  fuzz::write_whole_file(fuzz::config_dir() + "/vornhold.cfg", bytes);
  KxConfig cfg;
  kx_system_config sys(cfg);
  sys.load_system_config_file();
  const system_state loaded = state_of(sys, cfg);
  if (!sys.save_system_config_file()) __builtin_trap();

  KxConfig cfg2;
  kx_system_config sys2(cfg2);
  sys2.load_system_config_file();
  system_state again = state_of(sys2, cfg2);
  if (sys2.curr_config() != loaded.current_name) __builtin_trap();
  if (again.audio != loaded.audio || again.votes != loaded.votes) __builtin_trap();
  for (int i = 0; i < 3; i++)
    if (again.voting[i] != loaded.voting[i]) __builtin_trap();
  if (again.record != loaded.record) __builtin_trap();
  if (again.windows != loaded.windows || again.logfile_folder != loaded.logfile_folder)
    __builtin_trap();
}

void character_file(const std::string& bytes, bool old_place) {
  const std::string name = "Fuzz";
  const std::string new_path = fuzz::config_dir() + "/char_configs/" + name + ".cfg";
  const std::string old_path = fuzz::config_dir() + "/" + name + ".cfg";
  fuzz::write_whole_file(old_place ? old_path : new_path, bytes);
  KxConfig cfg;
  char_config* loaded = cfg.get_or_load(name.c_str());
  if (!loaded) return;
  if (loaded->name != name) __builtin_trap();
  // An old file moves to the new place.
  if (old_place && (access(old_path.c_str(), F_OK) == 0 || access(new_path.c_str(), F_OK) != 0))
    __builtin_trap();
  if (!cfg.save(*loaded)) __builtin_trap();
  KxConfig cfg2;
  char_config* again = cfg2.get_or_load(name.c_str());
  if (!again || fuzz::file_form(*again) != fuzz::file_form(*loaded)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  fuzz::config_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::empty_config_dir();
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: system_file(bytes); break;
    case 1: character_file(bytes, false); break;
    default: character_file(bytes, true); break;
  }
  return 0;
}
