/*
 * Keeps a local directory in step with a server's file list from one background thread.
 * start_updater hands a heap copy of the settings to the thread, which sleeps, calls run_cycle and
 * then sleeps for the time run_cycle returns. run_cycle makes sure the directory exists, takes the
 * lock file inside it and calls update_sound_pack, which configures a fenu_file_updater and runs
 * it. The updater's callbacks share a run_context on the stack of that call, so the pointer is
 * valid only while the run lasts. A failed step becomes the failure delay and does not end the
 * thread.
 */
#include "net/soundpack_updater.h"

#include <cinttypes>
#include <cstdint>
#include <ctime>
#include <new>

#include "net/file_updater.h"
#include "net/server_address.h"
#include "support/config_directory.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/platform.h"

// Ends in a slash because run_cycle appends the file names directly: a configuration directory of
// "/cfg" gives the lock path "/cfg/soundpack/download.lck".
const char* const pelk_soundpack_directory = "/soundpack/";
const char* const pelk_soundpack_lock_name = "download.lck";
const char* const pelk_soundpack_manifest_name = "update_manifest.lst";
const char* const pelk_soundpack_exclude_name = "update_exclude.lst";
const char* const pelk_soundpack_temporary_name = "tmp/update.tmp";
const char* const pelk_soundpack_root_path = "/soundpack";
const char* const pelk_soundpack_remote_list = "file_manifest_audio.txt.gz";

namespace {

// Octal: the owner may read, write and enter the directory, group and others get no access.
constexpr int directory_mode = 0700;

int64_t wall_seconds() { return (int64_t)time(nullptr); }

struct run_context {
  int verbose;
  int64_t (*clock)();
  // Wall-clock second of the last progress line.
  int64_t last_line_time;
};

void log_message(void*, const char* text) {
  if (debug_level >= 3) debug_log("%s\n", text);
}

// Prints one dot per call and ends the row with a newline once bytes reaches total.
void file_progress(void* user, int64_t bytes, int64_t total) {
  const run_context* c = static_cast<const run_context*>(user);
  if (!c->verbose || debug_level < 3) return;
  debug_log(bytes == total ? ".\n" : ".");
}

void overall_progress(void* user, double done, double total) {
  run_context* c = static_cast<run_context*>(user);
  if (c->verbose) return;
  const int64_t now = c->clock();
  // Limits output to one line per clock second. Testing for inequality, not for a later time,
  // keeps the lines coming when the wall clock is set back.
  if (now == c->last_line_time) return;
  c->last_line_time = now;
  // Avoids a division by zero when the total is not known or empty. Otherwise 3 of 8 prints as
  // 37.5%.
  if (total <= 0) total = 1;
  if (debug_level >= 3) debug_log("Soundpack %5.1f%% complete.\n", done * 100.0 / total);
}

void updater_thread(void* argument) {
  // Owned by the thread for the life of the process; never freed.
  const pelk_soundpack_settings& settings = *static_cast<const pelk_soundpack_settings*>(argument);
  for (;;) {
    sleep_ms(settings.first_delay_ms);
    // The argument is evaluated first, so the update runs and then its delay is slept. The loop
    // then sleeps first_delay_ms again: with the defaults, 21600 s plus 3 s pass after a good run.
    sleep_ms(pelk_soundpack_updater::run_cycle(settings));
  }
}

}  // namespace

int update_sound_pack(const pelk_soundpack_settings& settings, const char* root_path,
                      const char* list_name, const char* destination, const char* manifest,
                      const char* exclude_list, const char* temporary_file) {
  const char* host = settings.host.c_str();
  if (settings.verbose && debug_level >= 3) {
    debug_log("Filesystem updater -------\n");
    debug_log("Server name:       %s\n", host);
    debug_log("Root path:         %s\n", root_path);
    debug_log("Remote file list:  %s\n", list_name);
    debug_log("Destination path:  %s\n", destination);
    debug_log("Local manifest:    %s\n", manifest);
    debug_log("Local ignore list: %s\n", exclude_list);
    debug_log("Temporary file:    %s\n", temporary_file);
  }
  int64_t (*clock)() = settings.progress_clock ? settings.progress_clock : wall_seconds;
  // Starting last_line_time at the current second holds back progress lines until the clock has
  // moved on.
  run_context context{settings.verbose, clock, clock()};
  fenu_file_updater updater;
  updater.set_verbose(settings.verbose);
  updater.set_user_data(&context);
  updater.set_message_callback(log_message);
  updater.set_file_progress_callback(file_progress);
  updater.set_overall_progress_callback(overall_progress);
  updater.set_port(settings.port);
  updater.set_idle_timeout(settings.idle_timeout_ms);
  updater.set_list_deadline(settings.list_deadline_ms);
  updater.set_min_file_progress(settings.min_file_progress_bytes, settings.file_progress_window_ms);
  // The lock file lies inside the destination directory that run_cycle passes, so its name is
  // registered before the run starts.
  updater.add_reserved_name(pelk_soundpack_lock_name);
  if (!updater.set_destination_path(destination)) {
    if (debug_level >= 3)
      debug_log("Unable to access destination directory '%s', aborting update.\n", destination);
    return 0;
  }
  if (!updater.set_temporary_file(temporary_file)) {
    if (debug_level >= 3)
      debug_log("Unable to access temporary download file '%s', aborting update.\n",
                temporary_file);
    return 0;
  }
  // Unlike the two paths above, a manifest that cannot be loaded does not stop the run.
  if (!updater.load_manifest(manifest)) {
    if (debug_level >= 3) debug_log("Error loading manifest file '%s', creating new.\n", manifest);
  }
  updater.load_exclude_list(exclude_list);
  if (updater.run_update(host, root_path, list_name) != fenu_file_updater::UPDATE_OK) return 0;
  if (updater.get_files_to_update() > 0 && debug_level >= 3) {
    debug_log("%d/%d files successfully updated.\n", updater.get_files_updated(),
              updater.get_files_to_update());
  }
  // Nothing arrived: as good as a failed run, so it is tried again soon.
  if (updater.get_files_to_update() > 0 && updater.get_files_updated() == 0) return 0;
  // With 10 files to update, 3 updated gives 1 and none updated gives 0. With nothing to update
  // the result is also 1.
  return 1;
}

int pelk_soundpack_updater::run_cycle(const pelk_soundpack_settings& settings) {
  // Starts as the failure delay, so every early return asks for the next try without setting it
  // again; only a successful update replaces it.
  int delay = settings.failure_delay_ms;
  const std::string directory = settings.config_directory + pelk_soundpack_directory;
  if (!pelk_create_and_check_writeable_directory(directory.c_str(), directory_mode, nullptr)) {
    if (debug_level >= 1)
      debug_log("Unable to create soundpack directory '%s'.\n", directory.c_str());
    return delay;
  }
  const std::string lock_path = directory + pelk_soundpack_lock_name;
  // Taken after the directory check, because the lock file lives in that directory, and held until
  // the update has ended either way.
  const int lock = lock_file(lock_path.c_str());
  if (lock < 0) {
    if (debug_level >= 2) debug_log("Soundpack update already in progress, doing nothing.\n");
    return delay;
  }
  const std::string manifest = directory + pelk_soundpack_manifest_name;
  const std::string exclude = directory + pelk_soundpack_exclude_name;
  const std::string temporary = directory + pelk_soundpack_temporary_name;
  if (update_sound_pack(settings, pelk_soundpack_root_path, pelk_soundpack_remote_list,
                        directory.c_str(), manifest.c_str(), exclude.c_str(), temporary.c_str())) {
    if (debug_level >= 3) debug_log("Soundpack update success, sleeping six hours.\n");
    delay = settings.success_delay_ms;
  } else {
    if (debug_level >= 1) debug_log("Soundpack update failed?  Trying again in ten minutes.\n");
  }
  unlock_file(lock);
  return delay;
}

int pelk_soundpack_updater::start_updater(const pelk_soundpack_settings& settings) {
  if (settings.config_directory.empty()) {
    if (debug_level >= 1) {
      debug_log(
          "pelk_soundpack::start_updater() - no configuration directory, sound pack updates are off.\n");
    }
    return 0;
  }
  // The thread outlives this call and the caller's settings may be a local, as in the overload
  // below, so it gets its own copy.
  pelk_soundpack_settings* copy = new (std::nothrow) pelk_soundpack_settings(settings);
  if (!copy || !pelk_thread_create("soundpack updater", updater_thread, copy)) {
    // Without a thread the copy still belongs to this function. Deleting null, after a failed
    // allocation, does nothing.
    delete copy;
    if (debug_level >= 1)
      debug_log("Error in pelk_soundpack::start_updater(), unable to create downloader thread.\n");
    return 0;
  }
  return 1;
}

int pelk_soundpack_updater::start_updater() {
  pelk_soundpack_settings settings;
  const char* config = get_config_directory();
  // Without a directory the string stays empty, which the overload called below logs and answers
  // with 0.
  if (config) settings.config_directory = config;
  settings.host = web_server_host();
  settings.port = web_server_port();
  return start_updater(settings);
}
