// The configuration directory: the user's application-data folder plus a
// base name, created on demand and proven writable once at start-up. Every
// configuration and sound-pack file name is built from it.
#pragma once

// 1 when set up (or when the folder exists but is unusable: the client then
// runs on without a directory), 0 when no application-data folder exists.
// A folder that can be read but not written is set up read-only.
int pelk_client_set_up_config_directory(const char* base_name);

// Null while unset.
const char* get_config_directory();

// True when the directory is set but cannot be written: its files are
// read, saves fail.
bool pelk_config_directory_read_only();

// Tests only: forgets the directory so it can be set up again.
void pelk_client_forget_config_directory();
