// The installation's own settings: the system file "vornhold.cfg" in the
// configuration directory (last current character, sound flag, voting
// values, vote menu) and the client identifier in the per-user store.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/config_store.h"

class KxConfig;
class pelk_xml_reader;

// A top-level window as it was left: its outer position (when it had one of
// its own), its client size (0 when never saved) and whether it was
// maximised.
struct kx_window_record {
  bool positioned = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int maximized = 0;
};

class kx_system_config {
 public:
  static constexpr int uuid_capacity = 34;  // 33 characters and the zero
  static constexpr int vote_menu_count = 16;
  static constexpr size_t text_limit = 999;

  explicit kx_system_config(KxConfig& config);

  // How the per-user store is opened; without one the store counts as
  // unavailable (logged) and the identifier comes from the file step.
  void set_registry_opener(kx_config_store_opener opener) { opener_ = std::move(opener); }
  // Source of randomness for the default identifier (the application
  // generator unless replaced).
  void set_random_source(std::function<uint32_t()> next) { random_next_ = std::move(next); }

  // Start-up: store, then file (which chooses the current character record
  // and applies its fonts), then removes "bootname.txt".
  void load_system_config();
  // Store, then file (which also saves every named character file).
  // Returns 1 when the file was written.
  int save_system_config();

  void load_system_registry_config(kx_config_store& store);
  void write_registry(kx_config_store& store);
  void load_system_config_file();
  int save_system_config_file();

  void create_default_uuid();
  void set_uuid(const char* text);

  const char* uuid() const { return uuid_; }
  int uuid_create_time() const { return uuid_create_time_; }
  const std::string& curr_config() const { return curr_config_; }
  int last_voting_time() const { return last_voting_time_; }
  int last_voting_reminder_time() const { return last_voting_reminder_time_; }
  int voting_reminders() const { return voting_reminders_; }
  // Memory the scrollback may keep, in MB; 0 = automatic (a share of the
  // machine's memory). Read from "scrollback_limit_mb", written when set.
  int scrollback_limit_mb() const { return scrollback_limit_mb_; }
  // Preferences > Reconnect Automatically (off unless the file says 1).
  int reconnect_automatically() const { return reconnect_automatically_; }
  void set_reconnect_automatically(int on) { reconnect_automatically_ = on ? 1 : 0; }
  // The main window and the automap's own window as the last run left
  // them, and the folder the last log file was saved in ("" when none);
  // written at the end of the system record, only when known.
  const kx_window_record& main_window() const { return main_window_; }
  void set_main_window(const kx_window_record& record) { main_window_ = record; }
  const kx_window_record& automap_window() const { return automap_window_; }
  void set_automap_window(const kx_window_record& record) { automap_window_ = record; }
  const std::string& logfile_folder() const { return logfile_folder_; }
  // A folder the file cannot hold whole is not kept.
  void set_logfile_folder(const std::string& folder);
  // The most the session log folder may hold, in MB (default 1024). Read
  // from "log_folder_limit_mb", written when not the default.
  static constexpr int default_log_folder_limit_mb = 1024;
  int log_folder_limit_mb() const { return log_folder_limit_mb_; }
  const std::string& vote_menu_name(int i) const { return vote_name_[i]; }
  // Screen reader mode: the game text also in a native text control of
  // its last screen_reader_lines lines, the panels in words.
  int screen_reader_mode() const { return screen_reader_mode_; }
  void set_screen_reader_mode(int on) { screen_reader_mode_ = on ? 1 : 0; }
  int screen_reader_lines() const { return screen_reader_lines_; }
  const std::string& vote_menu_url(int i) const { return vote_url_[i]; }

 private:
  void read_system_config_list(pelk_xml_reader& reader);
  void migrate_old_registry(kx_config_store& store);

  KxConfig& config_;
  kx_config_store_opener opener_;
  std::function<uint32_t()> random_next_;
  char uuid_[uuid_capacity] = {0};
  int uuid_create_time_ = 0;
  std::string curr_config_;
  int last_voting_time_ = 0;
  int last_voting_reminder_time_ = 0;
  int voting_reminders_ = 0;
  int scrollback_limit_mb_ = 0;
  int reconnect_automatically_ = 0;
  kx_window_record main_window_;
  kx_window_record automap_window_;
  std::string logfile_folder_;
  int screen_reader_mode_ = 0;
  int screen_reader_lines_ = 2000;
  int log_folder_limit_mb_ = default_log_folder_limit_mb;
  std::string vote_name_[vote_menu_count];
  std::string vote_url_[vote_menu_count];
};

// The process-wide instance, bound to kx_config().
kx_system_config& kx_system();
