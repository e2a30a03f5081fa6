// The sound pack: sound names from the server's "sound" tag (and from
// "//soundtest") turned into decoded PCM, cached within a byte budget, and
// played as memory playouts through the mixer.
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
    FAILED = 99,  // opened but unusable: not tried again while the name is kept
  };
  // Room for the longest file the updater writes (1,023 characters with
  // ".ogg") behind "soundpack/".
  static constexpr int key_size = 1034;

  // Written before a playout, read without a lock by the callback thread
  // while one plays; given back only while none does.
  uint8_t* data = nullptr;
  long size = 0;
  int channels = 0;
  char key[key_size] = {0};  // "soundpack/" + name + ".ogg"
  pelk_sound_entry* next = nullptr;
  int status = NOT_LOADED;
  pelk_playout_counter playouts;
  // Stamp of the last lookup: the least recently used go out first.
  unsigned long long last_use = 0;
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
  // Distinct names kept (found or not); a new name beyond it replaces the
  // least recently used one that is not playing, so names the pack lacks
  // cannot crowd out the ones it has.
  static constexpr int max_entries = 4096;
  // Decoded bytes kept: past it the least recently used sounds that are not
  // playing give their data back (decoded again when asked for). 64 MiB is
  // about 38 sounds of 10 s stereo.
  static constexpr long default_byte_budget = 64L * 1024 * 1024;

  // directory: the configuration directory to read from; null means the
  // client's configuration directory at each lookup. mixer: where the
  // playouts go; null means the process-wide mixer.
  explicit pelk_soundpack(const char* directory = nullptr, pelk_audio_mixer* mixer = nullptr,
                          long byte_budget = default_byte_budget);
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
  // Decoded bytes held now.
  long decoded_bytes() const { return bytes_; }

 private:
  const char* directory() const;
  bool playing(pelk_sound_entry* entry);
  // The least recently used entry that is not playing, other than keep
  // (with data only when loaded is set); null when none. Under mutex_.
  pelk_sound_entry* least_recent_locked(const pelk_sound_entry* keep, bool loaded);
  void drop_data_locked(pelk_sound_entry* entry);

  char* directory_ = nullptr;
  pelk_audio_mixer* mixer_;
  pelk_mutex mutex_;  // guards the list
  pelk_sound_entry* head_ = nullptr;
  int entries_ = 0;
  long byte_budget_;
  long bytes_ = 0;
  unsigned long long use_clock_ = 0;
};

// The process-wide sound pack (made on first use, never freed: playouts
// on the callback thread read its data).
pelk_soundpack& pelk_sound_cache();

// The "sound" tag's handler: plays payload through the process-wide cache.
void parse_audio_tag(const char* payload);
