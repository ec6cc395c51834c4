#include "shell/scene_table.h"

#include "scenes/ball_cloud/ball_scene.h"
#include "scenes/cloud_zoom/cloud_map.h"
#include "scenes/cloud_zoom/cloud_scene.h"
#include "scenes/curve_trail/curve_trail_scene.h"
#include "scenes/end_text/end_text_scene.h"
#include "scenes/home_computer/home_computer_scene.h"
#include "scenes/lens/lens_scene.h"
#include "scenes/plasma/plasma_scene.h"
#include "scenes/rings/rings_scene.h"
#include "scenes/sea/sea_scene.h"
#include "scenes/tunnel/tunnel_scene.h"
#include "scenes/zoom/zoom_scene.h"

namespace orb {

namespace {

// The last scene reports nothing: once it is over, so is the show.
bool run_final_scene(Show& show) {
  run_home_computer_scene(show);
  return false;
}

// The end text takes one refresh for each pixel row of the whole stored
// text; the final scene its start-up screen, the typing, the hold and black.
constexpr int kEndTextRefreshes = 6049;
constexpr int kFinalSceneRefreshes = 727;

constexpr SceneRow kScenes[] = {
    {1, "ball cloud", run_ball_scene, ends_at(BallScene::kEndTime)},
    {2, "curve trail", run_curve_trail_scene, ends_at(CurveTrailScene::kEndTime)},
    {3, "rings", run_rings_scene, ends_at(RingsScene::kEndTime)},
    {4, "plasma", run_plasma_scene, ends_at(PlasmaScene::kEndTime)},
    {5, "tunnel", run_tunnel_scene, ends_at(TunnelScene::kEndTime)},
    {6, "lens", run_lens_scene, ends_at(LensScene::kEndTime)},
    {7, "zoom", run_zoom_scene, ends_at(ZoomScene::kEndTime)},
    {8, "cloud zoom", run_cloud_scene, ends_at(CloudScene::kEndTime)},
    {9, "sea", run_sea_scene, ends_at(SeaScene::kEndTime)},
    {10, "end text", run_end_text_scene, paced_by_display(kEndTextRefreshes)},
    {11, "home computer", run_final_scene, paced_by_display(kFinalSceneRefreshes), SceneSound::kSilent},
};

// Rows numbered 1, 2, ... so that a number is also a place in the show, and
// the end times on the frame clock rising with them.
constexpr bool in_show_order() {
  std::uint32_t previous_end = 0;
  for (std::size_t i = 0; i < std::size(kScenes); ++i) {
    const SceneRow& row = kScenes[i];
    if (row.number != int(i) + 1) return false;
    if (row.end.paced_by_display()) continue;
    if (row.end.end_time <= previous_end) return false;
    previous_end = row.end.end_time;
  }
  return true;
}
static_assert(in_show_order());

}  // namespace

std::span<const SceneRow> scene_table() { return kScenes; }

int last_scene_number() { return kScenes[std::size(kScenes) - 1].number; }

void run_startup_tables(Show& show) {
  // In this order: the cloud map must be the first user of the random
  // generator, so it is the same on every run.
  build_shifted_rings(show);
  build_tunnel_rings(show);
  build_cloud_map(show);
}

}  // namespace orb
