#include "platform/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/pcm_sink.h"

namespace orb {

namespace {

constexpr int kBufferFrames = 480;  // 10 ms
// Beyond this the song jumps to where it belongs rather than catching up.
constexpr std::int64_t kJumpFrames = kSampleRate / 20;  // 50 ms
// Catching up renders at most this many frames more or fewer per buffer.
constexpr int kMaxStretchFrames = 8;
constexpr std::int64_t kSettleFrames = kSampleRate;  // one second

std::int64_t host_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t frames_for(std::int64_t ns) { return ns * kSampleRate / 1'000'000'000; }

}  // namespace

struct LiveAudioDevice::Impl {
  MusicRenderSettings settings;
  SDL_AudioDeviceID device = 0;
  int buffer_frames = kBufferFrames;

  // Set by the main flow with the device locked, read by the callback.
  std::unique_ptr<ModuleRenderer> module;  // the callback's alone while the device runs
  bool playing = false;
  bool quiet = false;
  std::int64_t anchor_host = 0;        // steady clock at the anchor
  std::int64_t anchor_song_frame = 0;  // the song frame that belongs there
  std::uint64_t anchor_generation = 0;
  timing::Nanos t0 = 0;                // main flow only
  std::atomic<int> volume{64};

  // The callback's own.
  std::uint64_t seen_generation = 0;
  std::int64_t song_frames = 0;  // song frames rendered since the start
  double filtered_error = 0;
  std::int64_t settle_left = 0;
  std::vector<std::int16_t> stretch;
  double settled_sum = 0;
  std::int64_t settled_count = 0;

  // Published by the callback.
  std::atomic<std::int64_t> buffers{0}, jumps{0};
  std::atomic<double> last_ms{0}, max_settled_ms{0}, mean_settled_ms{0};

  static void callback(void* self, Uint8* stream, int bytes) {
    static_cast<Impl*>(self)->fill(reinterpret_cast<std::int16_t*>(stream), bytes / (2 * kChannels));
  }

  void lock() {
    if (device) SDL_LockAudioDevice(device);
  }
  void unlock() {
    if (device) SDL_UnlockAudioDevice(device);
  }

  // The song frame that belongs at the moment a buffer filled now is heard.
  std::int64_t wanted_frame(std::int64_t now) const {
    return anchor_song_frame + frames_for(now - anchor_host) + buffer_frames;
  }

  void jump_to(std::int64_t frame) {
    if (frame < song_frames || frame - song_frames > 10 * kSampleRate) {
      const double landed = module->seek(double(frame) / kSampleRate);
      song_frames = std::int64_t(std::llround(landed * kSampleRate));
    }
    if (frame > song_frames) module->skip(std::size_t(frame - song_frames));
    song_frames = frame;
    filtered_error = 0;
    settle_left = kSettleFrames;
  }

  void fill(std::int16_t* out, int frames) {
    if (!module || !playing || quiet) {
      std::fill_n(out, frames * kChannels, std::int16_t(0));
      return;
    }
    const std::int64_t wanted = wanted_frame(host_ns());
    if (seen_generation != anchor_generation) {
      seen_generation = anchor_generation;
      jump_to(wanted);
    }
    const std::int64_t error = song_frames - wanted;
    if (std::abs(error) > kJumpFrames) {
      jump_to(wanted);
      jumps.fetch_add(1, std::memory_order_relaxed);
    }
    // Where this buffer's first frame is against where it belongs.
    const std::int64_t difference = song_frames - wanted;
    // The callback's own timing wobbles by a millisecond or so; the device
    // does not, so only the smoothed difference steers.
    filtered_error += (double(difference) - filtered_error) / 16;
    const int correction = std::clamp(int(std::lround(filtered_error / 24)), -kMaxStretchFrames,
                                      kMaxStretchFrames);
    const int vol = volume.load(std::memory_order_relaxed);
    if (correction == 0) {
      module->render(out, std::size_t(frames), vol);
      song_frames += frames;
    } else {
      const int n = std::max(2, frames - correction);
      stretch.resize(std::size_t(n) * kChannels);
      module->render(stretch.data(), std::size_t(n), vol);
      fit(stretch.data(), n, out, frames);
      song_frames += n;
    }
    publish(difference, frames);
  }

  // Linear interpolation of n frames onto `frames`: first onto first, last
  // onto last, so consecutive buffers join without a step.
  static void fit(const std::int16_t* in, int n, std::int16_t* out, int frames) {
    for (int i = 0; i < frames; ++i) {
      const double pos = frames > 1 ? double(i) * (n - 1) / (frames - 1) : 0;
      const int k = std::min(int(pos), n - 2);
      const double f = pos - k;
      for (int c = 0; c < kChannels; ++c) {
        const double a = in[k * kChannels + c], b = in[(k + 1) * kChannels + c];
        out[i * kChannels + c] = std::int16_t(std::lround(a + (b - a) * f));
      }
    }
  }

  void publish(std::int64_t error_frames, int frames) {
    const double ms = double(error_frames) * 1000.0 / kSampleRate;
    last_ms.store(ms, std::memory_order_relaxed);
    if (settle_left > 0) {
      settle_left -= frames;
    } else {
      settled_sum += std::abs(ms);
      ++settled_count;
      max_settled_ms.store(std::max(max_settled_ms.load(std::memory_order_relaxed), std::abs(ms)),
                           std::memory_order_relaxed);
      mean_settled_ms.store(settled_sum / double(settled_count), std::memory_order_relaxed);
    }
    buffers.fetch_add(1, std::memory_order_relaxed);
  }

  void anchor(std::int64_t song_frame) {
    anchor_host = host_ns();
    anchor_song_frame = song_frame;
    ++anchor_generation;
  }
};

LiveAudioDevice::LiveAudioDevice(MusicRenderSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  const char* problem = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    problem = SDL_GetError();
  } else {
    SDL_AudioSpec want{}, have{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &Impl::callback;
    want.userdata = impl_.get();
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (impl_->device == 0) {
      problem = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
      impl_->buffer_frames = have.samples;
      // Running from the start, silent until the song starts, so the song
      // never waits for the device to get going.
      SDL_PauseAudioDevice(impl_->device, 0);
    }
  }
  if (problem) std::fprintf(stderr, "orb: no audio device (%s); the show plays without sound\n", problem);
}

LiveAudioDevice::~LiveAudioDevice() {
  if (impl_->device) {
    SDL_CloseAudioDevice(impl_->device);  // waits for the callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool LiveAudioDevice::has_output() const { return impl_->device != 0; }

bool LiveAudioDevice::load(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<ModuleRenderer> module = ModuleRenderer::open(bytes, impl_->settings);
  if (!module) return false;
  impl_->lock();
  impl_->module.swap(module);
  impl_->playing = false;
  impl_->unlock();
  return true;  // an older module, if any, goes here, outside the callback
}

void LiveAudioDevice::release() {
  std::unique_ptr<ModuleRenderer> module;
  impl_->lock();
  module.swap(impl_->module);
  impl_->playing = false;
  impl_->unlock();
}

void LiveAudioDevice::start(timing::Nanos t0) {
  impl_->lock();
  impl_->t0 = t0;
  impl_->playing = true;
  impl_->song_frames = 0;
  impl_->anchor(0);
  impl_->unlock();
}

void LiveAudioDevice::stop(timing::Nanos) {
  impl_->lock();
  impl_->playing = false;
  impl_->unlock();
}

void LiveAudioDevice::set_master_volume(int volume, timing::Nanos) {
  impl_->volume.store(std::clamp(volume, 0, 64), std::memory_order_relaxed);
}

void LiveAudioDevice::set_quiet(bool quiet, timing::Nanos t) {
  impl_->lock();
  impl_->quiet = quiet;
  // Heard again: the song belongs where the time line is now.
  if (!quiet) impl_->anchor(frames_for(t - impl_->t0));
  impl_->unlock();
}

LiveAudioDevice::SyncStats LiveAudioDevice::sync_stats() const {
  SyncStats s;
  s.buffers = impl_->buffers.load();
  s.jumps = impl_->jumps.load();
  s.last_ms = impl_->last_ms.load();
  s.max_settled_ms = impl_->max_settled_ms.load();
  s.mean_settled_ms = impl_->mean_settled_ms.load();
  s.buffer_frames = impl_->buffer_frames;
  return s;
}

}  // namespace orb
