// File and directory helpers.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

int fget_line(FILE* file, char* buffer, int size);
// Opens a settings file for binary reading only when it is a regular file:
// a FIFO or a device planted under a settings name would block or never
// end. Null otherwise (with one log line when the name is there but is no
// regular file).
FILE* pelk_open_settings_file(const char* path);
// failed_path may be null; when given it receives the path that failed.
int pelk_recursive_mkdir(const char* path, int mode, std::string* failed_path);
int pelk_create_and_check_writeable_directory(const char* path, int mode, std::string* failed_path);

// True when the length bytes of name stay below the folder they are put
// under: relative, "/" separated, no empty, "." or ".." component, no
// backslash, no control byte (below 0x20 or 0x7F). Any other byte may be
// part of a name. The one rule for names the sound-pack updater writes and
// names the sound lookup reads, so every downloaded sound can play.
bool pelk_is_safe_relative_path(const char* name, size_t length);

// Cross-process (and same-process) exclusive lock on the first 256 bytes of
// a file that is created or truncated. Returns -1 when the lock is not had.
int lock_file(const char* path);
int unlock_file(int handle);
