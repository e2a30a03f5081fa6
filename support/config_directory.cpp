/*
 * Finds, creates and remembers the one directory that holds the client's settings. Set-up joins
 * the application-data folder and the base name, tries to make the result writable, and falls back
 * to read-only use or to no directory at all. The outcome is kept in three file-level variables
 * that the query functions read, so set-up has to run before they give a useful answer.
 */
#include "support/config_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/debug_log.h"
#include "support/files.h"
#include "support/fixed_text.h"
#include "support/platform.h"

namespace {

// Only the owner may read the settings.
constexpr int config_directory_mode = 0700;

bool config_directory_set = false;
bool config_directory_read_only = false;
// Meaningful only while config_directory_set is true.
std::string config_directory;

// A folder that exists and can be listed and read, though not written.
bool readable_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace

// Returns 0 only for a null base name or a missing application-data folder. A directory that
// cannot be used still gives 1, so callers must ask get_config_directory() whether there is one.
int pelk_client_set_up_config_directory(const char* base_name) {
  if (!base_name) return 0;
  if (config_directory_set) {
    library_log(
        "Error in pelk_client_set_up_config_directory(), attempt to change config directory path after "
        "initial configuration.",
        LOG_ERROR);
    pelk_fixed_text msg;
    msg.append("Old path '");
    msg.append(config_directory.c_str());
    msg.append("', new base name '");
    msg.append(base_name);
    msg.append("'");
    library_log(msg.c_str(), LOG_VERBOSE);
  }
  std::string folder = pelk_app_data_folder();
  if (folder.empty()) {
    library_log(
        "Error in pelk_client_set_up_config_directory(), no usable application-data folder, cannot continue.",
        LOG_ERROR);
    return 0;
  }
  std::string path = folder + "/" + base_name;
  int ok = pelk_create_and_check_writeable_directory(path.c_str(), config_directory_mode, nullptr);
  {
    pelk_fixed_text msg;
    msg.append("Checking config directory: ");
    msg.append(path.c_str());
    if (!ok) msg.append(" [FAIL]");
    library_log(msg.c_str(), LOG_VERBOSE);
  }
  // Reset before the outcome is known, so that only the fallback below can turn it on.
  config_directory_read_only = false;
  if (!ok && readable_directory(path)) {
    // The settings in it are still the player's: they are read, only
    // saving is impossible.
    library_log(
        "Warning in pelk_client_set_up_config_directory(), the config directory is read-only, "
        "settings will not be saved.",
        LOG_WARNING);
    config_directory = path;
    config_directory_set = true;
    config_directory_read_only = true;
  } else if (!ok) {
    pelk_fixed_text msg;
    msg.append("Warning in pelk_client_set_up_config_directory(), unable to create '");
    msg.append(base_name);
    msg.append("' directory in the application-data folder?");
    library_log(msg.c_str(), LOG_WARNING);
  } else {
    config_directory = path;
    config_directory_set = true;
  }
  pelk_fixed_text msg;
  msg.append("pelk_client_set_up_config_directory() - got final config directory '");
  msg.append(config_directory_set ? config_directory.c_str() : nullptr);
  msg.append("'");
  library_log(msg.c_str(), LOG_VERBOSE);
  return 1;
}

// The pointer refers to the stored string, so it must not be kept across another set-up or a
// forget.
const char* get_config_directory() {
  return config_directory_set ? config_directory.c_str() : nullptr;
}

// Also false while no directory is set, so false alone does not mean that saving will work.
bool pelk_config_directory_read_only() {
  return config_directory_set && config_directory_read_only;
}

void pelk_client_forget_config_directory() {
  config_directory_set = false;
  config_directory_read_only = false;
  config_directory.clear();
}
