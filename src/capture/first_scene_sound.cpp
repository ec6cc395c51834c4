#include "capture/first_scene_sound.h"

#include <algorithm>

#include "pc/timing.h"

namespace orb {

std::int64_t sound_frames_for_refreshes(std::int64_t refreshes) {
  const std::int64_t per = timing::kDotsPerRefresh * kSampleRate, in = timing::kDotClockHz;
  return (refreshes * per + in / 2) / in;
}

void FirstSceneSound::refresh_finished(const RefreshInfo&, const Picture*) {
  if (scene_began_) return;
  if (probe_.now().scene < 1) {
    ++refreshes_left_out_;
    return;
  }
  scene_began_ = true;
  frames_to_leave_out_ = sound_frames_for_refreshes(refreshes_left_out_);
  std::vector<std::int16_t> held;
  held.swap(held_);
  pass_on(held.data(), held.size() / kChannels);
}

void FirstSceneSound::write(const std::int16_t* samples, std::size_t frames) {
  if (scene_began_) pass_on(samples, frames);
  else held_.insert(held_.end(), samples, samples + frames * kChannels);
}

void FirstSceneSound::pass_on(const std::int16_t* samples, std::size_t frames) {
  const auto skipped = std::size_t(std::min<std::int64_t>(frames_to_leave_out_, std::int64_t(frames)));
  frames_to_leave_out_ -= std::int64_t(skipped);
  if (frames > skipped) out_.write(samples + skipped * kChannels, frames - skipped);
}

}  // namespace orb
