/*
 * Brings a destination folder up to date with a server's file list. The destination has to be set
 * before the temporary file and the manifest, because both are checked against it. run_update
 * fetches the list, drops excluded, refused and unchanged names, and hands the rest to
 * update_files, which takes them one by one through a single temporary file. A finished file is
 * moved into place and recorded in the manifest, which is saved at intervals and at the end. A
 * file that fails is counted and the run goes on, while a failed manifest save ends it.
 */
#include "net/file_updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "net/http_downloader.h"
#include "net/remote_manifest.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/platform.h"

namespace {

constexpr int directory_mode = 0700;
const char manifest_source[] = "file manifest";

// Collapses repeated "/" and drops a trailing one, so paths compare.
std::string normalized(const std::string& path) {
  // "a//b/" becomes "a/b", while a lone "/" stays as it is. "." and ".." are not resolved.
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

int64_t now_wall_seconds() { return (int64_t)time(nullptr); }

// The first folder of relative's directory part below base that exists
// and is not a real folder (a symbolic link above all), or "" when none
// is: writing through it would land outside base.
std::string linked_folder(const std::string& base, const std::string& relative) {
  // For "a/b/c.wav" this checks base/a and then base/a/b; the last component is the file itself
  // and is not examined.
  size_t slash = relative.find('/');
  while (slash != std::string::npos) {
    const std::string folder = relative.substr(0, slash);
    struct stat st;
    const std::string path = base.empty() ? folder : base + "/" + folder;
    // A folder that does not exist ends the walk, since nothing below it can exist either. Any
    // other error, such as a denied search, is reported like a link.
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : folder;
    // lstat describes the link itself, so a link that leads to a real folder fails this test too.
    if (!S_ISDIR(st.st_mode)) return folder;
    slash = relative.find('/', slash + 1);
  }
  return "";
}

// The file made anew: whatever stands at path (a planted link included)
// goes first, so nothing is ever written through it.
int create_fresh(const std::string& path) {
  // A file that was not there is fine; any other failure means that the old one still stands.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return 0;
  // O_EXCL makes the open fail if something appeared at the path since the unlink.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  // Only an empty file under this name is wanted; the downloader is given the path, not the
  // descriptor.
  close(fd);
  return 1;
}

}  // namespace

fenu_file_updater::fenu_file_updater() : clock_(now_wall_seconds) {}
fenu_file_updater::~fenu_file_updater() = default;

void fenu_file_updater::set_clock(clock_function clock) {
  // A null clock brings back the wall clock, so clock_ can be called without a test.
  clock_ = clock ? clock : now_wall_seconds;
}

void fenu_file_updater::message(const char* text) {
  if (message_) message_(user_, text);
}

void fenu_file_updater::messagef(const char* format, ...) {
  // Room for two texts of the longest manifest line plus the wording around them; vsnprintf cuts
  // off whatever is longer.
  char text[2 * fenu_max_manifest_line + 256];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  message(text);
}

int fenu_file_updater::set_destination_path(const char* path) {
  // The flag records that a path was given, not that it works. The path is kept even when the
  // check below fails, and update_files checks the folder again.
  has_destination_ = path != nullptr;
  destination_ = path ? path : "";
  if (!path) return 0;
  return pelk_create_and_check_writeable_directory(path, directory_mode, nullptr);
}

int fenu_file_updater::set_temporary_file(const char* path) {
  has_temporary_file_ = path != nullptr;
  temporary_file_ = path ? path : "";
  if (!path || !*path) return 0;
  // Listed as the updater's own, so is_reserved refuses a server entry of that name.
  own_files_.push_back(temporary_file_);
  // Tested before the mkdir, so no folder is created through a link, and once more after it.
  if (temporary_through_link()) return 0;
  if (!pelk_recursive_mkdir(path, directory_mode, nullptr)) return 0;
  if (temporary_through_link()) return 0;
  return create_fresh(temporary_file_);
}

bool fenu_file_updater::temporary_through_link() {
  const std::string base = normalized(destination_);
  const std::string path = normalized(temporary_file_);
  // Only a path inside the destination is examined. The test for "/" after the base keeps
  // "/data2/x" from passing as part of "/data".
  if (base.empty() || path.size() <= base.size() + 1 || path.compare(0, base.size(), base) != 0 ||
      path[base.size()] != '/')
    return false;
  const std::string folder = linked_folder(base, path.substr(base.size() + 1));
  if (folder.empty()) return false;
  messagef("Temporary file unwriteable - '%s' is not a folder.", folder.c_str());
  return true;
}

void fenu_file_updater::add_reserved_name(const char* name) {
  // Brought to the same form as the names it is compared with, since is_reserved looks it up by
  // exact match.
  if (name && *name) reserved_.insert(normalized(name));
}

std::string fenu_file_updater::destination_for(const std::string& name) const {
  // With an empty destination the name stays relative to the current directory.
  if (destination_.empty()) return name;
  return destination_ + "/" + name;
}

int fenu_file_updater::load_manifest(const char* file_name) {
  has_manifest_file_ = file_name != nullptr;
  manifest_file_ = file_name ? file_name : "";
  if (!file_name) return 0;
  own_files_.push_back(manifest_file_);
  // The name save_file writes to before its rename; a server file there would collide with it.
  own_files_.push_back(manifest_file_ + ".tmp");
  manifest_.clear();
  int loaded = 0;
  // A manifest that cannot be opened leaves the list empty and returns 0, so every file on the
  // server's list then counts as missing.
  if (FILE* f = fopen(file_name, "rbe")) {
    loaded = 1;
    char line[fenu_max_manifest_line + 1];
    std::string hash, name;
    int size = 0;
    while (fget_line(f, line, sizeof line)) {
      int r = parse_manifest_line(manifest_source, line, &hash, &size, &name);
      if (r == MANIFEST_LINE_ERROR) {
        loaded = 0;
        break;
      }
      // A name that could not have come from a safe list is forgotten.
      if (r == MANIFEST_LINE_ENTRY && is_safe_relative_name(name) &&
          !manifest_.append(name, hash, size))
        break;
    }
    fclose(f);
  }
  entries_loaded_ = manifest_.count();
  if (loaded && verbose_) {
    messagef("Loaded %d entries from current manifest file '%s'.", entries_loaded_, file_name);
  }
  // Entries of files the user deleted are dropped so they are fetched again
  // (also after a broken manifest, whose first entries are kept).
  fenu_manifest_entry* e = manifest_.first();
  while (e) {
    // Read first, because remove() deletes the entry.
    fenu_manifest_entry* next = e->next;
    struct stat st;
    // The name is looked up below the destination, so with the path not yet set, entries would be
    // judged against the wrong folder and dropped.
    if (stat(destination_for(e->name).c_str(), &st) != 0) manifest_.remove(e);
    e = next;
  }
  entries_remaining_ = manifest_.count();
  if (entries_remaining_ != entries_loaded_ && verbose_) {
    messagef("Some files were deleted.  Only %d entries remain.", entries_remaining_);
  }
  return loaded;
}

int fenu_file_updater::load_exclude_list(const char* file_name) {
  if (!file_name) return 0;
  own_files_.push_back(file_name);
  FILE* f = fopen(file_name, "rbe");
  if (!f) return 0;
  char line[fenu_max_manifest_line + 1];
  // The list is not cleared first, so several files add up, and the entry cap applies to their
  // sum.
  while (fget_line(f, line, sizeof line) && exclude_.size() < (size_t)fenu_max_manifest_entries) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') p++;
    if (!*p || *p == '#') continue;
    // The rest of the line is the name, trailing blanks included, and run_update compares it
    // exactly.
    exclude_.push_back(p);
  }
  fclose(f);
  if (verbose_) {
    messagef("Loaded %d entries from current exclude manifest file '%s'.", (int)exclude_.size(),
             file_name);
  }
  return 1;
}

bool fenu_file_updater::is_reserved(const std::string& name) const {
  if (reserved_.count(name)) return true;
  // With destination "/p" and own file "/p/m.txt", the name "m.txt" is reserved. run_update
  // refuses names with empty components before it calls this, so name itself needs no normalizing.
  const std::string base = normalized(destination_);
  for (const std::string& own : own_files_) {
    const std::string path = normalized(own);
    if (base.empty() ? path == name
                     : (path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 &&
                        path[base.size()] == '/' &&
                        path.compare(base.size() + 1, std::string::npos, name) == 0)) {
      return true;
    }
  }
  return false;
}

std::string fenu_file_updater::host_header() const {
  // HTTP lets the Host header leave out the port when it is the default one.
  if (port_ == default_port) return host_;
  return host_ + ":" + std::to_string(port_);
}

bool fenu_file_updater::needs_update(const fenu_manifest_entry& remote) {
  // The decision rests on the manifest alone: the file on disk is not read, and load_manifest has
  // already dropped entries whose file is gone.
  const fenu_manifest_entry* local = manifest_.find(remote.name);
  if (!local) {
    if (verbose_) messagef("File '%s' missing, should update.", remote.name.c_str());
    return true;
  }
  if (local->size == remote.size && local->hash == remote.hash) return false;
  if (verbose_) {
    messagef("Expected %8d, %s", remote.size, remote.hash.c_str());
    messagef("Previous %8d, %s - file '%s'", local->size, local->hash.c_str(), local->name.c_str());
  }
  return true;
}

int fenu_file_updater::run_update(const char* host, const char* root_path, const char* list_name) {
  // Cleared before the first check, so a run that ends early does not show the numbers of the one
  // before.
  records_retrieved_ = files_skipped_ = files_to_update_ = files_updated_ = 0;
  downloads_failed_ = other_failures_ = 0;
  total_bytes_ = finished_bytes_ = current_total_ = bytes_updated_ = current_file_bytes_ = 0;
  if (!has_manifest_file_) {
    message("No manifest filename set.");
    return UPDATE_NO_MANIFEST;
  }
  if (!has_temporary_file_) {
    message("No temporary download filename set.");
    return UPDATE_NO_TEMPORARY_FILE;
  }
  if (!has_destination_) {
    message("No destination path set to store downloaded files.");
    return UPDATE_NO_DESTINATION;
  }
  host_ = host ? host : "";
  root_path_ = root_path ? root_path : "";

  // Owns the entries that list points to below, so it has to live until update_files returns.
  http_fetch_remote_manifest_data remote;
  const int records =
      remote.fetch(host_.c_str(), port_, host_header().c_str(), root_path_.c_str(), list_name,
                   file_progress_, user_, idle_timeout_ms_, list_deadline_ms_);
  if (records < 0) {
    messagef("Error fetching update file '%s' from remote server, aborting update.",
             list_name ? list_name : "");
    return UPDATE_FETCH_FAILED;
  }
  records_retrieved_ = records;
  if (verbose_) messagef("Retrieved %d records from remote server.", records);

  pelk_pointer_array list;
  for (const fenu_manifest_entry* e = remote.first(); e; e = e->next) {
    bool excluded = false;
    for (const std::string& x : exclude_) {
      if (x == e->name) {
        excluded = true;
        break;
      }
    }
    if (excluded) {
      messagef("Skipping file '%s'.", printable_name(e->name).c_str());
      files_skipped_++;
      continue;
    }
    if (!is_safe_relative_name(e->name) || is_reserved(e->name)) {
      messagef("Refusing file name '%s' from the server.", printable_name(e->name).c_str());
      // A refused name is counted but does not stop the run, which can still end with UPDATE_OK.
      other_failures_++;
      continue;
    }
    // The filter is asked only about files that differ, so it never sees those already up to date.
    if (needs_update(*e) && (!filter_ || filter_(e->name.c_str()))) {
      if (!list.append(const_cast<fenu_manifest_entry*>(e))) {
        message("Unable to hold the list of files to update.");
        return UPDATE_FETCH_FAILED;
      }
    }
  }
  if (list.count() == 0) {
    if (verbose_) message("Everything appears to be up to date already.");
    return UPDATE_OK;
  }
  if (list.count() == 1) message("One file to update.");
  else messagef("%d files to update.", list.count());
  return update_files(list);
}

int fenu_file_updater::update_files(const pelk_pointer_array& list) {
  if (!has_temporary_file_) {
    message("No temporary download filename set.");
    return UPDATE_NO_TEMPORARY_FILE;
  }
  // Starts from an empty file, made again here because the one from set_temporary_file may have
  // been moved or replaced since.
  if (temporary_through_link() || !create_fresh(temporary_file_)) {
    message("Temporary file unwriteable.");
    return UPDATE_NOT_WRITABLE;
  }
  if (!has_destination_) {
    message("No destination path set to store downloaded files.");
    return UPDATE_NO_DESTINATION;
  }
  if (!pelk_create_and_check_writeable_directory(destination_.c_str(), directory_mode, nullptr)) {
    message("Download base path appears to be unwriteable.");
    return UPDATE_NOT_WRITABLE;
  }
  total_bytes_ = 0;
  // Sizes come from the server's list, so the total is known before the first download.
  for (int i = 0; i < list.count(); i++)
    total_bytes_ += static_cast<fenu_manifest_entry*>(list.get(i))->size;
  files_to_update_ = list.count();
  // The save interval is counted from here, not from an earlier run.
  last_save_time_ = clock_();
  manifest_dirty_ = 0;
  save_failed_ = 0;
  for (int i = 0; i < list.count(); i++) {
    update_one(*static_cast<fenu_manifest_entry*>(list.get(i)));
    // The flag can be set while a file is still downloading, through progress_step; the loop
    // notices it once that file is done.
    if (save_failed_) return UPDATE_SAVE_FAILED;
    if (delay_ms_ > 0) sleep_ms(delay_ms_);
  }
  // Catches the files finished since the last timed save. UPDATE_OK says that the run completed;
  // files that failed show only in the counters.
  if (manifest_dirty_) {
    if (!save_manifest("Saving file manifest due to completion.")) return UPDATE_SAVE_FAILED;
    manifest_dirty_ = 0;
    last_save_time_ = clock_();
  }
  return UPDATE_OK;
}

int fenu_file_updater::update_one(const fenu_manifest_entry& entry) {
  const std::string& name = entry.name;
  const std::string destination = destination_for(name);
  if (verbose_) messagef("Updating file '%s'.", name.c_str());
  // Checked again after the folders are made, in case one was swapped.
  if (!linked_folder(destination_, name).empty() ||
      !pelk_recursive_mkdir(destination.c_str(), directory_mode, nullptr) ||
      !linked_folder(destination_, name).empty()) {
    messagef("Unable to update file '%s' - cannot create directory.", name.c_str());
    other_failures_++;
    return 0;
  }
  const std::string url = root_path_ + (name[0] == '/' ? "" : "/") + name;
  if (verbose_) messagef("Starting download of file '%s'.", url.c_str());
  // Marks a download as running, so on_file_progress adds its bytes to the overall progress.
  current_ = &entry;
  current_file_bytes_ = 0;
  int ok;
  {
    pelk_http_downloader downloader;
    downloader.set_progress_callback(on_file_progress, this);
    if (idle_timeout_ms_ > 0) downloader.set_idle_timeout(idle_timeout_ms_);
    // The size from the list is the limit for the body, so a longer answer is not accepted as this
    // file.
    downloader.set_max_body(entry.size);
    // Both values must be positive; if either is missing, the default pair is used instead of a
    // mix.
    if (min_progress_bytes_ > 0 && progress_window_ms_ > 0)
      downloader.set_min_progress(min_progress_bytes_, progress_window_ms_);
    else downloader.set_min_progress(default_min_progress_bytes, default_progress_window_ms);
    ok = downloader.set_connection(host_.c_str(), port_, 0) &&
         downloader.download(host_header().c_str(), url.c_str(), temporary_file_.c_str());
  }
  current_ = nullptr;
  current_file_bytes_ = 0;
  // Added for failed downloads as well, so the overall count still reaches total_bytes_ at the
  // end.
  finished_bytes_ += entry.size;
  if (verbose_) messagef("Received %10.0f / %10.0f bytes.", finished_bytes_, total_bytes_);
  if (ok) {
    struct stat st;
    // A body within the limit may still be too short, so the size must match the list exactly
    // before the old file is touched.
    if (stat(temporary_file_.c_str(), &st) != 0 || st.st_size != (off_t)entry.size) {
      messagef("Unable to update file '%s' - size differs from the file list.", name.c_str());
      unlink(temporary_file_.c_str());
      downloads_failed_++;
      return 0;
    }
  } else {
    messagef("Unable to update file '%s' - download failed.", name.c_str());
    downloads_failed_++;
    return 0;
  }
  // ENOENT is the normal case for a new file. If the old name is a link, unlink removes the link
  // and not its target.
  if (unlink(destination.c_str()) != 0 && errno != ENOENT) {
    messagef("Unable to update file '%s' - cannot remove old version.", name.c_str());
    other_failures_++;
    return 0;
  }
  // rename works only within one file system, so the temporary file must be on the same one as the
  // destination.
  if (rename(temporary_file_.c_str(), destination.c_str()) != 0) {
    messagef("Unable to update file '%s' - cannot write new version.", name.c_str());
    other_failures_++;
    return 0;
  }
  // Recorded only once the file is in place; a file that failed keeps its old entry or none, and
  // so counts as outdated on the next run.
  manifest_.set_entry(name, entry.hash, entry.size);
  bytes_updated_ += entry.size;
  files_updated_++;
  // Set before progress_step, which saves only when something has changed.
  manifest_dirty_ = 1;
  progress_step();
  return 1;
}

int fenu_file_updater::save_manifest(const char* why) {
  if (verbose_) message(why);
  if (manifest_.save_file(manifest_file_.c_str())) return 1;
  message("Error - unable to save manifest file.  Bailing out.");
  // Stops further timed saves in progress_step and makes update_files end the run.
  save_failed_ = 1;
  return 0;
}

void fenu_file_updater::progress_step() {
  const int64_t now = clock_();
  // Strictly greater, so a save waits until more than the full interval has passed.
  const bool due = now - last_save_time_ > save_interval_seconds;
  if (manifest_dirty_ && due && !save_failed_) {
    if (save_manifest("Saving file manifest.")) manifest_dirty_ = 0;
  }
  // While nothing is unsaved the start time moves along; once a file is recorded it stands still
  // until a save is due. If the last clean step was at 100 and a file is recorded at 105, the
  // interval still counts from 100.
  if (due || !manifest_dirty_) last_save_time_ = now;
  current_total_ = finished_bytes_ + current_file_bytes_;
  if (overall_progress_) overall_progress_(user_, current_total_, total_bytes_);
}

void fenu_file_updater::on_file_progress(void* user, int64_t bytes, int64_t total) {
  // user is the updater that update_one registered, not the caller's own pointer; that one is
  // user_ and is passed on to file_progress_.
  fenu_file_updater* u = static_cast<fenu_file_updater*>(user);
  if (u->file_progress_) u->file_progress_(u->user_, bytes, total);
  if (!u->current_) return;
  // At the end of a file the partial count goes to zero, because update_one then adds the whole
  // size to finished_bytes_; keeping both would count the file twice.
  if (bytes != total) {
    u->current_file_bytes_ = (double)bytes;
    u->progress_step();
  } else {
    u->current_file_bytes_ = 0;
  }
}
