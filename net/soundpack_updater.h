// The sound-pack update schedule: one background thread, started once at
// start-up, that keeps the sound pack under the configuration directory in
// step with the game's web server: 3 s after start, then six hours after a
// successful run or ten minutes after a failed one. A lock file keeps two
// running clients from updating the same sound pack at once.
//
// The thread is never joined. Everything it touches is its own (a settings
// copy that is never freed, the queue pool, the debug log), so it may run
// on while the process exits.
#pragma once

#include <cstdint>
#include <string>

struct pelk_soundpack_settings {
  std::string config_directory;
  std::string host;
  int port = 80;
  int first_delay_ms = 3000;
  int success_delay_ms = 21600000;
  int failure_delay_ms = 600000;
  // Longest silence of the server within one download (0: the default).
  int idle_timeout_ms = 0;
  // Longest time for the file list request (0: the default, 60 s).
  int list_deadline_ms = 0;
  // A file must grow by at least min_file_progress_bytes in every
  // file_progress_window_ms (0: the defaults, 4096 bytes per 10 s).
  int min_file_progress_bytes = 0;
  int file_progress_window_ms = 0;
  int verbose = 0;
  // Wall-clock seconds that pace the progress lines (null: the real
  // clock); tests replace it.
  int64_t (*progress_clock)() = nullptr;
};

// File and path names of the sound pack, all below the configuration
// directory C: C + "/soundpack/" and so on.
extern const char* const pelk_soundpack_directory;       // "/soundpack/"
extern const char* const pelk_soundpack_lock_name;       // "download.lck"
extern const char* const pelk_soundpack_manifest_name;   // "update_manifest.lst"
extern const char* const pelk_soundpack_exclude_name;    // "update_exclude.lst"
extern const char* const pelk_soundpack_temporary_name;  // "tmp/update.tmp"
extern const char* const pelk_soundpack_root_path;       // "/soundpack"
extern const char* const pelk_soundpack_remote_list;     // "file_manifest_audio.txt.gz"

class pelk_soundpack_updater {
 public:
  // Starts the "soundpack updater" thread for the configuration directory
  // and the web server of this build (VORNHOLD_WEB_SERVER overrides it).
  // Nonzero when the thread was created; without a configuration directory
  // it logs once and starts nothing.
  static int start_updater();
  static int start_updater(const pelk_soundpack_settings& settings);

  // One pass of the thread: directory check, lock, update, unlock. Returns
  // the delay before the next pass in ms.
  static int run_cycle(const pelk_soundpack_settings& settings);
};

// One update run: 1 after a completed run (even if some files failed; they
// are fetched again next time), 0 otherwise, also when every file to
// update failed.
int update_sound_pack(const pelk_soundpack_settings& settings, const char* root_path,
                      const char* list_name, const char* destination, const char* manifest,
                      const char* exclude_list, const char* temporary_file);
