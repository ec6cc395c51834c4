#include "shell/scene_sequence.h"

#include <array>

#include "scenes/sea/sea_scene.h"

namespace orb {

namespace {

// One line a scene, in show order.
const SceneEntry kScenes[] = {
    {9, "sea", run_sea_scene},
};

}  // namespace

std::span<const SceneEntry> scene_sequence() {
  return std::span<const SceneEntry>(kScenes);
}

void (*const final_scene)(Show&) = nullptr;

void run_startup_tables(Show&) {
  // build_shifted_rings, build_tunnel_rings, build_cloud_map, in this order,
  // join here as their scenes land.
}

}  // namespace orb
