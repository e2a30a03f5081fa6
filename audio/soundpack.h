// The sound pack: sound names from the server's "sound" tag (and from
// "//soundtest") turned into decoded PCM, cached for the life of the
// process, and played as memory playouts through the mixer.
//
// Files: <configuration directory>/soundpack/<name>.ogg, overridden by
// <configuration directory>/soundpack/custom/<base>.ogg where base is the
// name after its first "/". Names come from the network: only names that
// stay inside the pack are looked up (see pelk_sound_name_is_safe).
#pragma once

#include <cstdint>

#include "audio/audio_objects.h"

class pelk_audio_mixer;

// Decoded sound requirements.
constexpr int pelk_sound_rate = 44100;
constexpr long pelk_sound_max_bytes = 1764000;  // 10 s of 16-bit stereo

struct pelk_sound_entry {
  enum {
    NOT_LOADED = 0,  // tried again at the next request
    LOADED = 3,
    LOADED_CUSTOM = 5,
    FAILED = 99,  // opened but unusable: never tried again
  };
  // Room for the longest file the updater writes (1,023 characters with
  // ".ogg") behind "soundpack/".
  static constexpr int key_size = 1034;

  // Written once before the first playout, read without a lock by the
  // callback thread afterwards.
  uint8_t* data = nullptr;
  long size = 0;
  int channels = 0;
  char key[key_size] = {0};  // "soundpack/" + name + ".ogg"
  pelk_sound_entry* next = nullptr;
  int status = NOT_LOADED;
  pelk_playout_counter playouts;
};

// 1 when name may be looked up: 1 to 1,019 characters (so the key fits)
// under the rule the updater writes files by (pelk_is_safe_relative_path):
// components separated by single "/", none empty, "." or "..", no
// backslash or control byte. Blanks, "+", brackets, apostrophes and
// non-ASCII bytes are part of names like any letter.
int pelk_sound_name_is_safe(const char* name);

class pelk_soundpack {
 public:
  // At most three playouts of one sound at a time.
  static constexpr int max_playouts = 3;
  // Distinct names kept; beyond it new names are refused, so a server
  // naming ever new sounds cannot grow the cache without bound.
  static constexpr int max_entries = 4096;

  // directory: the configuration directory to read from; null means the
  // client's configuration directory at each lookup. mixer: where the
  // playouts go; null means the process-wide mixer.
  explicit pelk_soundpack(const char* directory = nullptr, pelk_audio_mixer* mixer = nullptr);
  // Frees every entry: no playout of this cache may still exist.
  ~pelk_soundpack();
  pelk_soundpack(const pelk_soundpack&) = delete;
  pelk_soundpack& operator=(const pelk_soundpack&) = delete;

  // Plays the sound the payload names (the whole payload is the name).
  void parse_audio_tag(const char* payload);
  // The entry with loaded data, or null.
  pelk_sound_entry* get_sound_data(const char* name);
  // 0 when the file cannot be opened; 1 when it was opened (the entry's
  // status then says whether it decoded).
  int load_from_file(pelk_sound_entry* entry, const char* path);
  // The entry for key, added empty when there is none; null when full.
  pelk_sound_entry* find_or_add_sound(const char* key);

 private:
  const char* directory() const;

  char* directory_ = nullptr;
  pelk_audio_mixer* mixer_;
  pelk_mutex mutex_;  // guards the list
  pelk_sound_entry* head_ = nullptr;
  int entries_ = 0;
};

// The process-wide sound pack (made on first use, never freed: playouts
// on the callback thread read its data).
pelk_soundpack& pelk_sound_cache();

// The "sound" tag's handler: plays payload through the process-wide cache.
void parse_audio_tag(const char* payload);
