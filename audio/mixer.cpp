#include "audio/mixer.h"

#include <cstdint>

pelk_audio_mixer::~pelk_audio_mixer() {
  delete_list(active_);
  delete_list(finished_);
}

void pelk_audio_mixer::delete_list(pelk_audio_object* head) {
  while (head) {
    pelk_audio_object* next = head->next;
    delete head;
    head = next;
  }
}

void pelk_audio_mixer::add(pelk_audio_object* object) {
  if (!object) return;
  active_mutex_.lock();
  object->next = active_;
  active_ = object;
  active_mutex_.unlock();
  collect_finished();
}

void pelk_audio_mixer::collect_finished() {
  // Lists are detached under their locks and deleted outside them, one
  // lock after the other, never nested.
  pelk_audio_object* silenced = nullptr;
  if (!enabled()) {
    active_mutex_.lock();
    silenced = active_;
    active_ = nullptr;
    active_mutex_.unlock();
  }
  finished_mutex_.lock();
  pelk_audio_object* finished = finished_;
  finished_ = nullptr;
  finished_mutex_.unlock();
  delete_list(silenced);
  delete_list(finished);
}

void pelk_audio_mixer::mix(int16_t* out, unsigned long frames) {
  // One lock per buffer rather than per frame: the same sums, and the
  // main thread's short pushes wait at most one buffer's mixing.
  active_mutex_.lock();
  for (unsigned long f = 0; f < frames; f++) {
    // 64-bit sums cannot overflow however many objects play; anything
    // past the 32-bit range is far beyond soft_clip's top band anyway.
    int64_t left = 0, right = 0;
    pelk_audio_object** link = &active_;
    while (pelk_audio_object* object = *link) {
      int16_t l = 0, r = 0;
      if (object->render(&l, &r)) {
        link = &object->next;
      } else {
        *link = object->next;
        finished_mutex_.lock();
        object->next = finished_;
        finished_ = object;
        finished_mutex_.unlock();
      }
      left += l;
      right += r;
    }
    if (left > INT32_MAX) left = INT32_MAX;
    if (left < INT32_MIN) left = INT32_MIN;
    if (right > INT32_MAX) right = INT32_MAX;
    if (right < INT32_MIN) right = INT32_MIN;
    out[2 * f] = soft_clip(static_cast<int32_t>(left));
    out[2 * f + 1] = soft_clip(static_cast<int32_t>(right));
  }
  active_mutex_.unlock();
}

pelk_audio_mixer& pelk_mixer() {
  static pelk_audio_mixer* mixer = new pelk_audio_mixer;
  return *mixer;
}

void add_audio_object(pelk_audio_object* object) { pelk_mixer().add(object); }

void collect_finished_audio() { pelk_mixer().collect_finished(); }

void mix_frame(int16_t* left, int16_t* right) {
  int16_t pair[2];
  pelk_mixer().mix(pair, 1);
  *left = pair[0];
  *right = pair[1];
}

void pelk_play_noise_tick() { pelk_audio_play<pelk_audio_noise_tick>(); }

void pelk_play_wall_bump() { pelk_audio_play<pelk_audio_wall_bump>(); }
