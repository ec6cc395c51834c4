#include "scene_timing.h"

#include "show_run.h"

namespace orb::bench {

// The back end is the machine's first observer: its question comes right
// before the picture is composed, and its report right after.
bool TimingBackend::wants_picture(const RefreshInfo&) {
  compose_started_ = seconds_now();
  return compose_;
}

void TimingBackend::refresh_finished(const RefreshInfo& info, const Picture* picture) {
  const double now = seconds_now();
  // The show ran in this refresh's display period in the scene it reports.
  SceneTimes& scene = scenes_[std::size_t(info.scene)];
  ++scene.refreshes;
  if (refresh_started_ > 0) scene.show_seconds += compose_started_ - refresh_started_;
  if (picture) {
    ++scene.composed;
    scene.compose_seconds += now - compose_started_;
  }
  refresh_started_ = now;
}

}  // namespace orb::bench
