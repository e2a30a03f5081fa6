// The sound card: one PortAudio output stream on the default device,
// 44100 frames per second, stereo, signed 16-bit interleaved, 1024 frames
// per buffer, filled by the process-wide mixer from PortAudio's callback
// thread. Switched on and off as a whole (main thread only).
#pragma once

constexpr int pelk_audio_rate = 44100;
constexpr int pelk_audio_channels = 2;
constexpr int pelk_audio_frames_per_buffer = 1024;

// 1 when audio is now on, 0 otherwise (one log line says why).
int start_audio();
// Stops the stream and deletes every sound object; logs when audio was off.
void stop_audio();
// 1 while audio is on.
int audio_enabled();
