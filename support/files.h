// File and directory helpers.
#pragma once

#include <cstdio>
#include <string>

int fget_line(FILE* file, char* buffer, int size);
// failed_path may be null; when given it receives the path that failed.
int pelk_recursive_mkdir(const char* path, int mode, std::string* failed_path);
int pelk_create_and_check_writeable_directory(const char* path, int mode, std::string* failed_path);

// Cross-process (and same-process) exclusive lock on the first 256 bytes of
// a file that is created or truncated. Returns -1 when the lock is not had.
int lock_file(const char* path);
int unlock_file(int handle);
