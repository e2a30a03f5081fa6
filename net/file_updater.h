// Keeps a folder in step with the file list a web server publishes: fetch
// the list, compare it entry by entry (size and hash) with the local
// manifest, download every new or changed file into a temporary file,
// move it into place and record it in the manifest, which is saved every
// ten seconds while files arrive and once at the end.
//
// Names from the server never leave the folder and never name the
// updater's own files (manifest, exclude list, temporary file, and any
// name added with add_reserved_name): such entries are refused and counted
// as failures. A file replaces the old one only when its download ended as
// the response's framing says and its size equals the listed size; a body
// that passes the listed size is cut there and counted as failed. No
// sub-folder of the destination that is a symbolic link is written
// through.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "net/file_manifest.h"
#include "support/pointer_array.h"

class fenu_file_updater {
 public:
  typedef void (*file_progress_callback)(void* user, int64_t bytes, int64_t total);
  typedef void (*overall_progress_callback)(void* user, double done, double total);
  typedef void (*message_callback)(void* user, const char* text);
  // Nonzero lets the file be updated.
  typedef int (*update_filter_callback)(const char* name);
  // Wall-clock seconds (the periodic manifest save); tests replace it.
  typedef int64_t (*clock_function)();

  // run_update results.
  enum {
    UPDATE_OK = 0,
    UPDATE_NO_TEMPORARY_FILE = 1,
    UPDATE_NO_DESTINATION = 2,
    UPDATE_NO_MANIFEST = 3,
    UPDATE_FETCH_FAILED = 4,
    UPDATE_NOT_WRITABLE = 5,
    UPDATE_SAVE_FAILED = 6,
  };

  // Seconds between saves of the manifest while files arrive.
  static constexpr int save_interval_seconds = 10;
  static constexpr int default_port = 80;
  // A file must grow by this much in every window, so a dripping server
  // cannot hold the run (a body is also cut at its listed size).
  static constexpr int default_min_progress_bytes = 4096;
  static constexpr int default_progress_window_ms = 10000;

  fenu_file_updater();
  ~fenu_file_updater();
  fenu_file_updater(const fenu_file_updater&) = delete;
  fenu_file_updater& operator=(const fenu_file_updater&) = delete;

  // Stores the path and proves it a writable directory (creating it).
  int set_destination_path(const char* path);
  // Stores the path, creates its directories and creates (truncates) it.
  int set_temporary_file(const char* path);
  // 1 when loaded. The name is kept as where to save even when not.
  int load_manifest(const char* file_name);
  // 1 when loaded; a missing file returns 0 silently.
  int load_exclude_list(const char* file_name);
  // A name (relative to the destination) the server may never write.
  void add_reserved_name(const char* name);

  // 0 when the run completed (even if some files failed), else one of the
  // codes above.
  int run_update(const char* host, const char* root_path, const char* list_name);

  void set_port(int port) { port_ = port; }
  void set_user_data(void* user) { user_ = user; }
  void set_file_progress_callback(file_progress_callback cb) { file_progress_ = cb; }
  void set_overall_progress_callback(overall_progress_callback cb) { overall_progress_ = cb; }
  void set_message_callback(message_callback cb) { message_ = cb; }
  void set_update_filter(update_filter_callback cb) { filter_ = cb; }
  void set_verbose(int verbose) { verbose_ = verbose; }
  void set_delay_between_files(int ms) { delay_ms_ = ms; }
  // Longest silence of the server within one download (0: the default).
  void set_idle_timeout(int ms) { idle_timeout_ms_ = ms; }
  // Longest time for the file list request (0: the default).
  void set_list_deadline(int ms) { list_deadline_ms_ = ms; }
  // A file download fails when fewer than bytes arrive in a window_ms
  // (either 0: the defaults).
  void set_min_file_progress(int bytes, int window_ms) {
    min_progress_bytes_ = bytes;
    progress_window_ms_ = window_ms;
  }
  void set_clock(clock_function clock);

  const fenu_file_manifest& manifest() const { return manifest_; }
  int get_entries_loaded() const { return entries_loaded_; }
  int get_entries_remaining() const { return entries_remaining_; }
  int get_records_retrieved() const { return records_retrieved_; }
  int get_files_skipped() const { return files_skipped_; }
  int get_files_to_update() const { return files_to_update_; }
  int get_files_updated() const { return files_updated_; }
  int get_downloads_failed() const { return downloads_failed_; }
  int get_other_failures() const { return other_failures_; }
  double get_total_bytes() const { return total_bytes_; }
  double get_bytes_updated() const { return bytes_updated_; }

 private:
  int update_files(const pelk_pointer_array& list);
  int update_one(const fenu_manifest_entry& entry);
  bool needs_update(const fenu_manifest_entry& remote);
  bool is_reserved(const std::string& name) const;
  // True (with a message) when the temporary file lies below a linked
  // sub-folder of the destination.
  bool temporary_through_link();
  std::string destination_for(const std::string& name) const;
  std::string host_header() const;
  void progress_step();
  int save_manifest(const char* why);
  void message(const char* text);
  void messagef(const char* format, ...) __attribute__((format(printf, 2, 3)));
  static void on_file_progress(void* user, int64_t bytes, int64_t total);

  std::vector<std::string> exclude_;
  std::set<std::string> reserved_;
  // Full paths of the updater's own files, reserved when inside the folder.
  std::vector<std::string> own_files_;
  fenu_file_manifest manifest_;
  std::string manifest_file_;
  std::string temporary_file_;
  std::string destination_;
  int has_manifest_file_ = 0;
  int has_temporary_file_ = 0;
  int has_destination_ = 0;

  std::string host_;
  std::string root_path_;
  int port_ = default_port;
  int manifest_dirty_ = 0;
  int save_failed_ = 0;
  int64_t last_save_time_ = 0;
  clock_function clock_;
  int verbose_ = 0;
  int delay_ms_ = 0;
  int idle_timeout_ms_ = 0;
  int list_deadline_ms_ = 0;
  int min_progress_bytes_ = 0;
  int progress_window_ms_ = 0;
  double current_file_bytes_ = 0;

  void* user_ = nullptr;
  file_progress_callback file_progress_ = nullptr;
  overall_progress_callback overall_progress_ = nullptr;
  message_callback message_ = nullptr;
  update_filter_callback filter_ = nullptr;

  int entries_loaded_ = 0;
  int entries_remaining_ = 0;
  int records_retrieved_ = 0;
  int files_skipped_ = 0;
  int files_to_update_ = 0;
  int files_updated_ = 0;
  int downloads_failed_ = 0;
  int other_failures_ = 0;
  double total_bytes_ = 0;
  double finished_bytes_ = 0;
  double current_total_ = 0;
  double bytes_updated_ = 0;
  // The entry being downloaded (for progress).
  const fenu_manifest_entry* current_ = nullptr;
};
