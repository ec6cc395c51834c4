#include "app/scene_schedule.h"

#include <cmath>

#include "pc/timing.h"
#include "scenes/ball_cloud/ball_scene.h"
#include "scenes/cloud_zoom/cloud_scene.h"
#include "scenes/curve_trail/curve_trail_scene.h"
#include "scenes/lens/lens_scene.h"
#include "scenes/plasma/plasma_scene.h"
#include "scenes/rings/rings_scene.h"
#include "scenes/sea/sea_scene.h"
#include "scenes/tunnel/tunnel_scene.h"
#include "scenes/zoom/zoom_scene.h"
#include "shell/frame_clock.h"
#include "shell/scene_sequence.h"

namespace orb {

namespace {

// One step of the end text per refresh through the whole stored text, and
// the final scene's start-up screen, blinking cursor and black.
constexpr int kEndTextRefreshes = 6049;
constexpr int kFinalSceneRefreshes = 727;
constexpr const char* kFinalSceneName = "home computer";

// Frame-clock ticks in `refreshes` refreshes of the display.
std::uint32_t ticks_in(int refreshes) {
  const double ticks_per_second = double(timing::kTimerInputHz) / FrameClock::kTimerCount *
                                  FrameClock::kStep / 65'536.0;
  const double refreshes_per_second = double(timing::kDotClockHz) / double(timing::kDotsPerRefresh);
  return std::uint32_t(std::lround(refreshes * ticks_per_second / refreshes_per_second));
}

}  // namespace

std::vector<ScheduledScene> scene_schedule(int from_scene, int to_scene) {
  const std::uint32_t ends[] = {BallScene::kEndTime,  CurveTrailScene::kEndTime,
                                RingsScene::kEndTime, PlasmaScene::kEndTime,
                                TunnelScene::kEndTime, LensScene::kEndTime,
                                ZoomScene::kEndTime,  CloudScene::kEndTime,
                                SeaScene::kEndTime};
  std::vector<ScheduledScene> all;
  std::uint32_t start = 0;
  for (const SceneEntry& entry : scene_sequence()) {
    const std::size_t i = std::size_t(entry.number - 1);
    const std::uint32_t end = i < std::size(ends) ? ends[i] : start + ticks_in(kEndTextRefreshes);
    all.push_back({entry.number, entry.name, start, end});
    start = end;
  }
  all.push_back({int(all.size()) + 1, kFinalSceneName, start, start + ticks_in(kFinalSceneRefreshes)});

  std::vector<ScheduledScene> range;
  for (const ScheduledScene& s : all)
    if (s.number >= from_scene && s.number <= to_scene) range.push_back(s);
  return range;
}

}  // namespace orb
