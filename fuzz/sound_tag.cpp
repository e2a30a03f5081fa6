// "sound" payloads (one per input line) through a fresh sound pack cache:
// whatever the server names, no file outside the pack folder is opened.
// Sound files stand both inside the pack and next to it; an inotify watch
// on the folder around the pack reports every file opened there.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/mixer.h"
#include "audio/soundpack.h"
#include "fuzz/fuzz_support.h"

namespace {

struct folder {
  std::string dir;
  int watch_fd = -1;
};

// dir holds the pack (soundpack/, soundpack/custom/, soundpack/rooms/) and,
// outside it, files a name escaping the pack would reach.
const folder& pack_folder() {
  static folder f = [] {
    folder made;
    made.dir = fuzz::scratch_dir();
    for (const char* sub : {"/soundpack", "/soundpack/custom", "/soundpack/rooms"})
      mkdir((made.dir + sub).c_str(), 0700);
    for (const char* name :
         {"/soundpack/bell.ogg", "/soundpack/rooms/door.ogg", "/soundpack/custom/door.ogg",
          "/secret.ogg", "/soundpack.ogg", "/custom.ogg", "/.ogg"})
      fuzz::write_whole_file(made.dir + name, "not a sound");
    made.watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (made.watch_fd < 0 || inotify_add_watch(made.watch_fd, made.dir.c_str(), IN_OPEN) < 0)
      abort();
    return made;
  }();
  return f;
}

// True when a file directly in the watched folder was opened since the
// last call (opening the pack's subfolder itself does not count).
bool opened_outside(int fd) {
  alignas(inotify_event) char buffer[4096];
  bool outside = false;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return outside;
    for (ssize_t at = 0; at < n;) {
      const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if (!(e->mask & IN_ISDIR)) outside = true;
      at += (ssize_t)sizeof(inotify_event) + e->len;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_logs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const folder& f = pack_folder();
  opened_outside(f.watch_fd);
  pelk_audio_mixer mixer;
  {
    pelk_soundpack pack(f.dir.c_str(), &mixer);
    fuzz::input in(data, size);
    while (in.left() > 0) {
      const std::string payload = in.until('\n');
      pack.parse_audio_tag(payload.c_str());
    }
    mixer.set_enabled(0);
    mixer.collect_finished();
  }
  if (opened_outside(f.watch_fd)) __builtin_trap();
  return 0;
}
