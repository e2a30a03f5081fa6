#include "audio/audio_output.h"

#include <portaudio.h>

#include <atomic>

#include "audio/mixer.h"
#include "support/debug_log.h"

namespace {

PaStream* stream = nullptr;  // main thread only
// Set by a successful start, cleared by the first callback, by a stop and
// by a failed start, so start_audio can tell a start still under way.
std::atomic<int> startup_in_progress{0};

void report_audio_error(const char* name, const char* message, PaError code) {
  if (debug_level >= 2) {
    if (code != paNoError)
      debug_log("Error in %s(), '%s' - err code %d '%s'.\n", name, message, code,
                Pa_GetErrorText(code));
    else debug_log("Error in %s() - %s.\n", name, message);
  }
  Pa_Terminate();
}

// PortAudio's callback thread: mixes, nothing else (no allocation, no log,
// no wait on the main thread beyond the mixer's short list locks).
int audio_callback(const void* input, void* output, unsigned long frame_count,
                   const PaStreamCallbackTimeInfo* time_info, PaStreamCallbackFlags status_flags,
                   void* user_data) {
  (void)input;
  (void)time_info;
  (void)status_flags;
  (void)user_data;
  pelk_audio_mixer& mixer = pelk_mixer();
  mixer.mix(static_cast<int16_t*>(output), frame_count);
  startup_in_progress.store(0);
  return mixer.enabled() ? paContinue : paComplete;
}

int start_audio_internal() {
  PaError err = Pa_Initialize();
  if (err != paNoError) {
    report_audio_error("start_audio_internal", "unable to initialize", err);
    return 0;
  }
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) {
    report_audio_error("start_audio_internal", "no device available", paNoError);
    return 0;
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (!info) {
    report_audio_error("start_audio_internal", "bad device index", paNoError);
    return 0;
  }
  PaStreamParameters output;
  output.device = device;
  output.channelCount = pelk_audio_channels;
  output.sampleFormat = paInt16;
  output.suggestedLatency = info->defaultLowOutputLatency;
  output.hostApiSpecificStreamInfo = nullptr;
  if (debug_level >= 2) {
    debug_log("Requested output latency = %.4f seconds.\n", output.suggestedLatency);
    debug_log("%d frames per buffer.\n.", pelk_audio_frames_per_buffer);
  }
  err = Pa_OpenStream(&stream, nullptr, &output, pelk_audio_rate, pelk_audio_frames_per_buffer,
                      paClipOff | paDitherOff, audio_callback, nullptr);
  if (err != paNoError) {
    stream = nullptr;
    report_audio_error("start_audio_internal", "unable to open stream", err);
    return 0;
  }
  err = Pa_StartStream(stream);
  if (err != paNoError) {
    // Pa_Terminate (in the report) closes the stream.
    stream = nullptr;
    report_audio_error("start_audio_internal", "unable to start stream", err);
    return 0;
  }
  return 1;
}

void release_audio() {
  if (!stream) return;
  PaError err = Pa_StopStream(stream);
  if (err != paNoError) {
    // The report terminates PortAudio, which closes every stream: keeping
    // the pointer would leave it dangling.
    stream = nullptr;
    report_audio_error("release_audio", "unable to stop stream", err);
    return;
  }
  err = Pa_CloseStream(stream);
  stream = nullptr;
  if (err != paNoError) report_audio_error("release_audio", "unable to close stream", err);
}

}  // namespace

int start_audio() {
  if (startup_in_progress.load()) {
    if (debug_level >= 2) debug_log("Error in start_audio(), startup already in progress.\n");
    return 0;
  }
  pelk_audio_mixer& mixer = pelk_mixer();
  if (mixer.enabled()) {
    if (debug_level >= 2) debug_log("Error in start_audio(), audio already enabled.\n");
    return 0;
  }
  mixer.collect_finished();
  mixer.set_enabled(1);
  // Set before the stream starts: its first callback clears it.
  startup_in_progress.store(1);
  const int started = start_audio_internal();
  if (!started) {
    startup_in_progress.store(0);
    mixer.set_enabled(0);
    stream = nullptr;
  }
  return started;
}

void stop_audio() {
  pelk_audio_mixer& mixer = pelk_mixer();
  if (!mixer.enabled()) {
    if (debug_level >= 2) debug_log("Error in stop_audio(), audio not enabled.\n");
    return;
  }
  mixer.set_enabled(0);
  release_audio();
  // A stop before the first callback ran must not leave the next start
  // refused as "already in progress" for the rest of the process.
  startup_in_progress.store(0);
  mixer.collect_finished();
}

int audio_enabled() { return pelk_mixer().enabled(); }
