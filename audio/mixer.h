// The mixer: the list of playing sound objects, summed frame by frame on
// the audio callback thread, and the list of finished objects that the
// main thread deletes.
//
// Threads: mix() runs on the callback thread; everything else on the main
// thread. Lock order: active list, then finished list. The main thread
// holds either lock only for a few pointer moves and never deletes under
// it, so the callback never waits on the main thread's work, and the
// callback neither allocates, frees nor logs.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "audio/audio_objects.h"
#include "support/platform.h"

class pelk_audio_mixer {
 public:
  pelk_audio_mixer() = default;
  // Deletes every object still held. The callback must no longer run.
  ~pelk_audio_mixer();
  pelk_audio_mixer(const pelk_audio_mixer&) = delete;
  pelk_audio_mixer& operator=(const pelk_audio_mixer&) = delete;

  // While audio is off, collecting deletes the playing objects too
  // (nothing would ever play them).
  void set_enabled(int on) { enabled_.store(on ? 1 : 0); }
  int enabled() const { return enabled_.load(); }

  // Takes ownership: pushes the object at the head of the active list,
  // then collects.
  void add(pelk_audio_object* object);
  // Deletes finished objects, and while audio is off the active ones.
  void collect_finished();
  // Fills frames interleaved stereo frames (left, right) with the soft-
  // clipped sum of every active object. An object whose render() returns
  // 0 moves to the finished list after its last pair is mixed.
  void mix(int16_t* out, unsigned long frames);

 private:
  static void delete_list(pelk_audio_object* head);

  std::atomic<int> enabled_{0};
  pelk_mutex active_mutex_;
  pelk_mutex finished_mutex_;
  pelk_audio_object* active_ = nullptr;
  pelk_audio_object* finished_ = nullptr;
};

// The process-wide mixer. Made on first use and never destroyed, so an
// output callback still running while the process ends finds it intact.
pelk_audio_mixer& pelk_mixer();

// The process-wide mixer's operations under their customary names.
void add_audio_object(pelk_audio_object* object);
void collect_finished_audio();
void mix_frame(int16_t* left, int16_t* right);

// Creates a sound object and hands it to the process-wide mixer, which
// owns it from then on (and deletes it at once while audio is off).
template <class T, class... Args>
void pelk_audio_play(Args&&... args) {
  if (T* object = new (std::nothrow) T(std::forward<Args>(args)...)) add_audio_object(object);
}

// The click of a panel button.
void pelk_play_noise_tick();
// The bump of walking into a wall on the automap.
void pelk_play_wall_bump();
