#include "scene_timing.h"

#include "show_run.h"

namespace orb::bench {

std::optional<std::pair<timing::Nanos, HostKey>> TimingBackend::next_key(timing::Nanos until) {
  const bool status_read = limit_ >= 0 && until == limit_ + kStatusReadCost;
  if (!status_read) {
    const double now = seconds_now();
    // The first question of a wait ends the show code that ran before it.
    if (until != limit_ && wait_ended_ > 0) drawing_in_refresh_ += now - wait_ended_;
    wait_ended_ = now;
  }
  limit_ = until;
  return OfflineBackend::next_key(until);
}

// The back end is the machine's first observer: its question comes right
// before the picture is composed, and its report right after.
bool TimingBackend::wants_picture(const RefreshInfo&) {
  compose_started_ = seconds_now();
  return compose_;
}

void TimingBackend::refresh_finished(const RefreshInfo&, const Picture* picture) {
  const double now = seconds_now();
  // The show drew in this refresh's display period, in the scene it reports.
  SceneTimes& scene = scenes_[std::size_t(probe_.now().scene)];
  ++scene.refreshes;
  if (drawing_in_refresh_ >= kDrawnFrameSeconds) ++scene.drawn_frames;
  scene.drawing_seconds += drawing_in_refresh_;
  drawing_in_refresh_ = 0;
  if (picture) {
    ++scene.composed;
    scene.compose_seconds += now - compose_started_;
  }
}

}  // namespace orb::bench
