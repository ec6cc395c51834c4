#pragma once
// Which sound device plays the song: the audio output live, the offline
// renderer with --headless, and both when a live run also keeps its sound.
#include <memory>

#include "capture/module_renderer.h"
#include "pc/music.h"
#include "capture/pcm_sink.h"

namespace orb {

// Forwards every call to two devices: a live run heard and captured.
class TeeMusicDevice final : public MusicDevice {
 public:
  TeeMusicDevice(std::unique_ptr<MusicDevice> a, std::unique_ptr<MusicDevice> b)
      : a_(std::move(a)), b_(std::move(b)) {}
  bool load(std::span<const std::uint8_t> module) override {
    const bool ok_a = a_->load(module);
    const bool ok_b = b_->load(module);
    return ok_a && ok_b;
  }
  void start(timing::Nanos t) override { a_->start(t), b_->start(t); }
  void stop(timing::Nanos t) override { a_->stop(t), b_->stop(t); }
  void set_master_volume(int v, timing::Nanos t) override { a_->set_master_volume(v, t), b_->set_master_volume(v, t); }
  void release() override { a_->release(), b_->release(); }
  void set_quiet(bool q, timing::Nanos t) override { a_->set_quiet(q, t), b_->set_quiet(q, t); }
  void advance_to(timing::Nanos t) override { a_->advance_to(t), b_->advance_to(t); }
  void time_line_jumped(timing::Nanos t) override { a_->time_line_jumped(t), b_->time_line_jumped(t); }

 private:
  std::unique_ptr<MusicDevice> a_, b_;
};

// `capture` (may be null) receives the sound as the time line plays it.
// `heard`, when given, is set to the live audio device (null offline).
class LiveAudioDevice;
std::unique_ptr<MusicDevice> make_music_device(bool live, const MusicRenderSettings& settings,
                                               PcmSink* capture, LiveAudioDevice** heard = nullptr);

}  // namespace orb
