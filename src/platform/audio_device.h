#pragma once
// The sound device of live runs: the song on the computer's audio output
// (SDL2, 48 kHz stereo, buffers of about 10 ms), tied to the machine's time
// line, which live is the steady clock.
//
// Only the audio callback touches the module once it is loaded. Per buffer
// it works out where on the time line the buffer will be heard (now plus
// one buffer of output latency) and which song frame belongs there; a
// difference of a few frames is taken up by rendering a frame or two more
// or fewer and fitting them to the buffer (a pitch change of a fraction of a
// per cent), a large one (a stall) by jumping. What it rendered and how far
// off that was it publishes through atomics.
//
// When no audio device opens the show plays silently, and says so once.
#include <cstdint>
#include <memory>

#include "platform/module_renderer.h"
#include "platform/music.h"

namespace orb {

class LiveAudioDevice final : public MusicDevice {
 public:
  explicit LiveAudioDevice(MusicRenderSettings settings = {});
  ~LiveAudioDevice() override;

  bool load(std::span<const std::uint8_t> module) override;
  void start(timing::Nanos t0) override;
  void stop(timing::Nanos t) override;
  void set_master_volume(int volume, timing::Nanos t) override;
  void release() override;
  void set_quiet(bool quiet, timing::Nanos t) override;

  bool has_output() const;

  // How far the song was from the time line, per buffer, since start:
  // positive when the song is ahead. Settled figures leave out the first
  // second after each start or jump.
  struct SyncStats {
    std::int64_t buffers = 0;
    std::int64_t jumps = 0;         // large differences put right at once
    double last_ms = 0;             // the latest buffer
    double max_settled_ms = 0;      // largest |difference| once settled
    double mean_settled_ms = 0;     // mean |difference| once settled
    int buffer_frames = 0;
  };
  SyncStats sync_stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orb
