/*
 * Plays sounds by name from a cache of decoded Ogg files. A name that passes the path check
 * becomes a key, finds or makes its entry in a linked list, is decoded from disk if the entry has
 * no data yet, and goes to the mixer as a playout that reads the entry's bytes in place. Because
 * the bytes are shared, the limits on entries and on bytes pass over sounds with live playouts. A
 * finished playout counts as live until the mixer deletes it, so collect_finished runs before the
 * counts are used.
 */
#include "audio/soundpack.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "audio/mixer.h"
#include "audio/ogg_decode.h"
#include "support/config_directory.h"
#include "support/debug_log.h"
#include "support/files.h"
#include "support/strings.h"

namespace {

const char key_prefix[] = "soundpack/";
const char key_suffix[] = ".ogg";
// Prefix and suffix take 10 and 4 characters and the terminator one, which leaves key_size - 15
// for the name. A key that did not fit could not be stored whole, and later lookups would miss it.
constexpr size_t max_name_length =
    pelk_sound_entry::key_size - 1 - (sizeof key_prefix - 1) - (sizeof key_suffix - 1);

}  // namespace

int pelk_sound_name_is_safe(const char* name) {
  if (!name) return 0;
  const size_t length = strlen(name);
  return length <= max_name_length && pelk_is_safe_relative_path(name, length);
}

pelk_soundpack::pelk_soundpack(const char* directory, pelk_audio_mixer* mixer, long byte_budget)
    : directory_(directory ? strdup(directory) : nullptr),
      mixer_(mixer ? mixer : &pelk_mixer()),
      byte_budget_(byte_budget) {}

// Playouts point at an entry's bytes and counter, so the mixer must have let go of them before the
// cache is destroyed.
pelk_soundpack::~pelk_soundpack() {
  while (head_) {
    pelk_sound_entry* next = head_->next;
    free(head_->data);
    delete head_;
    head_ = next;
  }
  free(directory_);
}

const char* pelk_soundpack::directory() const {
  return directory_ ? directory_ : get_config_directory();
}

bool pelk_soundpack::playing(pelk_sound_entry* entry) {
  entry->playouts.mutex.lock();
  const bool busy = entry->playouts.count > 0;
  entry->playouts.mutex.unlock();
  return busy;
}

// The caller holds mutex_. With loaded set, only entries that have data to free qualify. Of idle
// entries last used at 5, 3 and 9 it returns the 3; if that one is playing, the 5. Null when
// nothing qualifies.
pelk_sound_entry* pelk_soundpack::least_recent_locked(const pelk_sound_entry* keep, bool loaded) {
  pelk_sound_entry* best = nullptr;
  for (pelk_sound_entry* e = head_; e; e = e->next) {
    if (e == keep || (loaded && !e->data)) continue;
    if (best && e->last_use >= best->last_use) continue;
    if (!playing(e)) best = e;
  }
  return best;
}

// The entry stays in the list as NOT_LOADED, so the next request for it decodes the file again.
void pelk_soundpack::drop_data_locked(pelk_sound_entry* entry) {
  bytes_ -= entry->size;
  free(entry->data);
  entry->data = nullptr;
  entry->size = 0;
  entry->channels = 0;
  entry->status = pelk_sound_entry::NOT_LOADED;
}

pelk_sound_entry* pelk_soundpack::find_or_add_sound(const char* key) {
  if (!key) return nullptr;
  mutex_.lock();
  pelk_sound_entry* entry = head_;
  while (entry && strcmp(entry->key, key) != 0) entry = entry->next;
  if (!entry && entries_ >= max_entries) {
    // Finished playouts still count until collected.
    mixer_->collect_finished();
    // Entries without data qualify too: a place in the list is wanted here, not bytes.
    pelk_sound_entry* old = least_recent_locked(nullptr, false);
    if (old) {
      pelk_sound_entry** link = &head_;
      while (*link != old) link = &(*link)->next;
      *link = old->next;
      if (old->data) drop_data_locked(old);
      delete old;
      entries_--;
    }
  }
  if (!entry && entries_ < max_entries) {
    entry = new (std::nothrow) pelk_sound_entry;
    if (entry) {
      safe_strcpy(entry->key, key, static_cast<int>(sizeof entry->key));
      entry->next = head_;
      head_ = entry;
      entries_++;
    }
  }
  if (entry) entry->last_use = ++use_clock_;
  mutex_.unlock();
  return entry;
}

// Tells whether the file could be opened, not whether it was usable. 0 leaves the entry's status
// alone, so the caller can try another place; 1 comes with LOADED or FAILED in entry->status.
int pelk_soundpack::load_from_file(pelk_sound_entry* entry, const char* path) {
  // Only a regular file: a FIFO or device would hang the main thread.
  FILE* file = pelk_open_regular_file(path);
  if (!file) return 0;
  pelk_ogg_decode_result result;
  const int status = pelk_ogg_decode_stream(file, pelk_sound_max_bytes, &result);
  if (status == PELK_OGG_CANNOT_OPEN) {
    if (debug_level >= 2)
      debug_log("Error in pelk_soundpack::load_from_file() - cannot open '%s'.\n", path);
    return 0;
  }
  if (status != PELK_OGG_OK) {
    if (debug_level >= 2) {
      if (status == PELK_OGG_BAD_STREAM)
        debug_log("Error in pelk_soundpack::load_from_file() - bad file format for '%s'.\n", path);
      else if (status == PELK_OGG_TOO_LARGE)
        debug_log(
            "Error in pelk_soundpack::load_from_file() - file '%s' exceeds available decode space.\n",
            path);
      else
        debug_log("Error in pelk_soundpack::load_from_file() - decode failed for file '%s'.\n",
                  path);
    }
    entry->status = pelk_sound_entry::FAILED;
    return 1;
  }
  if (result.rate != pelk_sound_rate || (result.channels != 1 && result.channels != 2)) {
    if (debug_level >= 2) {
      if (result.rate != pelk_sound_rate)
        debug_log(
            "Error in pelk_soundpack::load_from_file() - file '%s' had unusable sample rate %d.\n",
            path, result.rate);
      else
        debug_log(
            "Error in pelk_soundpack::load_from_file() - file '%s' had unusable channel count %d.\n",
            path, result.channels);
    }
    free(result.data);
    entry->status = pelk_sound_entry::FAILED;
    return 1;
  }
  mutex_.lock();
  entry->data = result.data;
  entry->size = result.size;
  entry->channels = result.channels;
  entry->status = pelk_sound_entry::LOADED;
  bytes_ += result.size;
  if (bytes_ > byte_budget_) mixer_->collect_finished();
  // With a budget of 10000 bytes, 9000 held and 2000 just added, dropping an idle sound of 1500
  // brings 11000 down to 9500 and ends the loop. The new entry is spared because the caller is
  // about to use it.
  while (bytes_ > byte_budget_) {
    pelk_sound_entry* old = least_recent_locked(entry, true);
    if (!old) break;  // the rest is playing
    drop_data_locked(old);
  }
  mutex_.unlock();
  return 1;
}

pelk_sound_entry* pelk_soundpack::get_sound_data(const char* name) {
  // The name comes from the server: nothing outside the sound pack.
  if (!pelk_sound_name_is_safe(name)) return nullptr;
  const std::string key = std::string(key_prefix) + name + key_suffix;
  pelk_sound_entry* entry = find_or_add_sound(key.c_str());
  if (!entry) {
    if (debug_level >= 1)
      debug_log(
          "pelk_soundpack::get_sound_data() - could not create sound effect for name '%s', wtf?\n",
          key.c_str());
    return nullptr;
  }
  const char* dir = directory();
  if (entry->status == pelk_sound_entry::NOT_LOADED && dir) {
    // The custom folder leaves out the name's first directory: "combat/hit" is looked for as
    // soundpack/custom/hit.ogg. A name without a slash is used whole.
    const char* slash = strchr(name, '/');
    const std::string custom =
        std::string(dir) + "/soundpack/custom/" + (slash ? slash + 1 : name) + key_suffix;
    if (load_from_file(entry, custom.c_str())) {
      // A custom file that opens but cannot be used goes back to NOT_LOADED; left as FAILED, it
      // would keep the normal file below from being tried.
      entry->status = entry->status == pelk_sound_entry::LOADED ? pelk_sound_entry::LOADED_CUSTOM
                                                                : pelk_sound_entry::NOT_LOADED;
    } else if (debug_level >= 3) {
      debug_log(
          "pelk_soundpack::get_sound_data() - unable to open custom soundpack file '%s'.  Falling back to "
          "normal locations.\n",
          key.c_str());
    }
  }
  switch (entry->status) {
    case pelk_sound_entry::LOADED_CUSTOM:
      if (debug_level >= 3)
        debug_log("pelk_soundpack::get_sound_data() - got custom sound '%s'.\n", name);
      return entry;
    case pelk_sound_entry::LOADED: return entry;
    case pelk_sound_entry::NOT_LOADED: break;
    // FAILED ends here, so a bad file is not decoded again while its entry lasts. A file that was
    // not found leaves NOT_LOADED and is looked for again at the next request.
    default: return nullptr;
  }
  if (!dir) return nullptr;
  const std::string path = std::string(dir) + "/" + key;
  const int opened = load_from_file(entry, path.c_str());
  if (entry->status == pelk_sound_entry::LOADED) {
    if (debug_level >= 3)
      debug_log("pelk_soundpack::get_sound_data() - loaded sound '%s'.\n", key.c_str());
    return entry;
  }
  if (debug_level >= 3) {
    if (opened)
      debug_log("pelk_soundpack::get_sound_data() - file '%s' failed decode.\n", key.c_str());
    else debug_log("pelk_soundpack::get_sound_data() - file '%s' not found.\n", key.c_str());
  }
  return nullptr;
}

void pelk_soundpack::parse_audio_tag(const char* payload) {
  if (!payload) payload = "";
  pelk_sound_entry* entry = get_sound_data(payload);
  if (!entry) {
    if (debug_level >= 1)
      debug_log("pelk_soundpack::parse_audio_tag - no sound available for '%s'\n", payload);
    return;
  }
  // Finished playouts of this sound no longer count once collected.
  mixer_->collect_finished();
  if (entry->playouts.count >= max_playouts) {
    if (debug_level >= 3)
      debug_log("pelk_soundpack::parse_audio_tag() - too many simultaneous playouts of '%s'\n",
                entry->key);
    return;
  }
  // The playout counts itself in entry->playouts from construction to deletion, which keeps the
  // bytes from being freed while the callback thread reads them.
  pelk_audio_object* playout = nullptr;
  if (entry->channels == 1)
    playout = new (std::nothrow)
        pelk_audio_playout_mono_memory(entry->data, entry->size, &entry->playouts);
  else if (entry->channels == 2)
    playout = new (std::nothrow)
        pelk_audio_playout_stereo_memory(entry->data, entry->size, &entry->playouts);
  else if (debug_level >= 1)
    debug_log("pelk_soundpack::parse_audio_tag() - data for '%s' has %d channel format?\n",
              entry->key, entry->channels);
  if (playout) mixer_->add(playout);
}

pelk_soundpack& pelk_sound_cache() {
  // Never destroyed, like the process-wide mixer, whose playouts may still be reading these bytes
  // while the process ends.
  static pelk_soundpack* cache = new pelk_soundpack;
  return *cache;
}

void parse_audio_tag(const char* payload) { pelk_sound_cache().parse_audio_tag(payload); }
