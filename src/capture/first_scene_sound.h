#pragma once
// The sound of a show that begins at a later scene, from that scene on: the
// start-up text and the title page before it (silence: the song starts
// with the show) are left out, as a video of those scenes leaves out their
// pictures. Sound that comes before the first scene's refresh is held until
// then, since only that refresh tells how much to leave out.
#include <cstdint>
#include <vector>

#include "capture/pcm_sink.h"
#include "pc/backend.h"
#include "probe/show_probe.h"

namespace orb {

// Sound frames that `refreshes` refreshes last, rounded to the nearest:
// 48,000 x 359,200 / 25,175,000 each.
std::int64_t sound_frames_for_refreshes(std::int64_t refreshes);

class FirstSceneSound final : public PcmSink, public RefreshObserver {
 public:
  FirstSceneSound(const ShowProbe& probe, PcmSink& out) : probe_(probe), out_(out) {}

  void write(const std::int16_t* samples, std::size_t frames) override;
  void refresh_finished(const RefreshInfo& info, const Picture* picture) override;

 private:
  void pass_on(const std::int16_t* samples, std::size_t frames);

  const ShowProbe& probe_;
  PcmSink& out_;
  bool scene_began_ = false;
  std::int64_t refreshes_left_out_ = 0;
  std::int64_t frames_to_leave_out_ = 0;
  std::vector<std::int16_t> held_;  // before the first scene
};

}  // namespace orb
