// Replaces a file as a whole or not at all: the new contents go to a
// temporary file beside it, which is flushed to the disk and then renamed
// over the old file. A crash or a full disk in the middle leaves the old
// file as it was.
#pragma once

#include <cstdio>
#include <string>

class pelk_atomic_file {
 public:
  // Creates path + ".tmp" afresh for binary writing (mode 0600): anything
  // already under that name is removed first, a link is never followed.
  explicit pelk_atomic_file(const std::string& path);
  // Abandons the new contents unless commit() succeeded.
  ~pelk_atomic_file();
  pelk_atomic_file(const pelk_atomic_file&) = delete;
  pelk_atomic_file& operator=(const pelk_atomic_file&) = delete;

  // Null when the temporary file could not be created.
  FILE* file() const { return file_; }
  // Flushes, syncs, closes and renames over the target. 1 on success; on
  // any failure the temporary file is removed and the target left alone.
  int commit();
  void abandon();

  const std::string& temporary_path() const { return temp_path_; }

 private:
  std::string path_;
  std::string temp_path_;
  FILE* file_ = nullptr;
};
