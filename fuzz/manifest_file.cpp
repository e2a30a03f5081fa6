// The sound pack's local manifest as the updater meets it on disk, and the
// same bytes as its exclude list. Every entry kept must name a file present
// in the pack folder by a safe relative name, with a hash and a size, and
// what was kept must survive a save and a fresh load unchanged.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net/file_manifest.h"
#include "net/file_updater.h"

namespace {

// The files in the pack folder: entries naming any other file are dropped
// as deleted by the player, so the round trip is checked on these.
const char* const present[] = {"bell.ogg", "a", "rooms/old  oak.ogg ", "rooms/x"};

struct files {
  std::string pack, manifest, saved;
};

const files& paths() {
  static files f = [] {
    files made;
    made.pack = fuzz::scratch_dir() + "/pack";
    made.manifest = fuzz::scratch_dir() + "/manifest.txt";
    made.saved = fuzz::scratch_dir() + "/saved.txt";
    mkdir(made.pack.c_str(), 0700);
    mkdir((made.pack + "/rooms").c_str(), 0700);
    for (const char* name : present) fuzz::write_whole_file(made.pack + "/" + name, "x");
    return made;
  }();
  return f;
}

void check_entries(const fenu_file_manifest& manifest, const std::string& pack) {
  if (manifest.count() > fenu_max_manifest_entries) __builtin_trap();
  for (const fenu_manifest_entry* e = manifest.first(); e; e = e->next) {
    if (!is_safe_relative_name(e->name) || e->hash.size() < 10) __builtin_trap();
    for (int i = 0; i < 10; i++) {
      const char c = e->hash[i];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
    }
    struct stat st;
    if (stat((pack + "/" + e->name).c_str(), &st) != 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const files& f = paths();
  fuzz::write_whole_file(f.manifest, std::string(reinterpret_cast<const char*>(data), size));

  fenu_file_updater first;
  if (!first.set_destination_path(f.pack.c_str())) abort();
  first.load_manifest(f.manifest.c_str());
  first.load_exclude_list(f.manifest.c_str());
  check_entries(first.manifest(), f.pack);
  if (!first.manifest().save_file(f.saved.c_str())) abort();

  fenu_file_updater second;
  if (!second.set_destination_path(f.pack.c_str())) abort();
  if (!second.load_manifest(f.saved.c_str())) __builtin_trap();
  const fenu_manifest_entry* a = first.manifest().first();
  const fenu_manifest_entry* b = second.manifest().first();
  for (; a && b; a = a->next, b = b->next)
    if (a->name != b->name || a->hash != b->hash || a->size != b->size) __builtin_trap();
  if (a || b) __builtin_trap();
  return 0;
}
