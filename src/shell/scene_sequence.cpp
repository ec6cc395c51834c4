#include "shell/scene_sequence.h"

#include <array>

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

// One line a scene, in show order.
const SceneEntry kScenes[] = {
    {1, "ball cloud", run_ball_scene},
    {2, "curve trail", run_curve_trail_scene},
    {3, "rings", run_rings_scene},
    {4, "plasma", run_plasma_scene},
    {5, "tunnel", run_tunnel_scene},
    {6, "lens", run_lens_scene},
    {7, "zoom", run_zoom_scene},
    {8, "cloud zoom", run_cloud_scene},
    {9, "sea", run_sea_scene},
    {10, "end text", run_end_text_scene},
};

}  // namespace

std::span<const SceneEntry> scene_sequence() {
  return std::span<const SceneEntry>(kScenes);
}

void (*const final_scene)(Show&) = run_home_computer_scene;

void run_startup_tables(Show& show) {
  // In this order: the cloud map must be the first user of the random
  // generator, so it is the same on every run.
  build_shifted_rings(show);
  build_tunnel_rings(show);
  build_cloud_map(show);
}

}  // namespace orb
