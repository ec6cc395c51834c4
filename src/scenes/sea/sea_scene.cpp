#include "scenes/sea/sea_scene.h"

#include <algorithm>
#include <span>


namespace orb {

namespace {

constexpr std::size_t kSkyBytes = 3 * kSkyColours;
constexpr std::size_t kSkyOffset = 3 * kFirstSkyColour;
constexpr std::int16_t kMiddleSeaLevel = 100;
constexpr std::int16_t kHighestSeaLevel = -100;

}  // namespace

bool step_fade(std::uint8_t* current, const std::uint8_t* target, std::size_t count) {
  bool changed = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (current[i] > target[i]) {
      --current[i];
      changed = true;
    } else if (current[i] < target[i]) {
      ++current[i];
      changed = true;
    }
  }
  return changed;
}

SeaScene::SeaScene(Show& s) : show(s) {
  Machine& m = show.machine;
  load_palette(m, 0, 256, BlackPalette.data());
  set_plane_mask(m, kAllPlanes);
  show.display.fill(0, 0, 4 * std::size_t(kPageBytes));
  show.work_palette = SeaPalette;
  std::fill_n(show.work_palette.begin() + kSkyOffset, kSkyBytes, 0);
  // Each row on two scan lines; this also clears line compare bit 9.
  write_crtc(m, crtc::kMaximumScanLine, 0x01);
  set_row_table(show.row_offsets, 80, kScreenRows);
  filler.clip = ClipRows{0, kScreenRows - 1};
}

void SeaScene::tick_extras() {
  for (FloatingSolid& solid : solids)
    for (int i = 0; i < 3; ++i) solid.angles[i] = std::uint16_t(solid.angles[i] + solid.angle_steps[i]);
  for (WaveComponent& wave : waves) wave.phase = std::uint16_t(wave.phase + wave.speed);
}

void SeaScene::draw() {
  for (const FloatingSolid& solid : solids)
    transform_solid(show.sine, show.rotation32, solid, vertices, camera);
  rate_faces(faces, camera);
  // The solids ride the surface of the previous frame.
  for (const FloatingSolid& solid : solids)
    project_solid(solid, camera, heights.rows[solid.anchor_column], bob_offset(show.sine, solid),
                  screen);
  compute_wave_heights(waves, sea_level, show.sine, heights);

  const std::uint16_t page = page_start(show.page_index);
  draw_sky(show, page, heights);
  for (const FloatingSolid& solid : solids) {
    set_fill_pattern(filler.pattern, solid.even_rows, solid.odd_rows);
    draw_faces(filler, show, page,
               std::span(faces).subspan(std::size_t(solid.first_face), SolidShape::kFaces), screen);
  }
  draw_boat(show, page, boat_left, heights);
  draw_sea(show, page, heights);
  shade_faces(show.work_palette, SeaPalette, faces);
}

void SeaScene::upload_palette() { load_palette(show.machine, 0, 256, show.work_palette.data()); }

void SeaScene::fade_in_sky(std::uint32_t) {
  step_fade(show.work_palette.data() + kSkyOffset, SeaPalette.data() + kSkyOffset, kSkyBytes);
}

void SeaScene::raise_sea_to_middle(std::uint32_t) {
  if (sea_level > kMiddleSeaLevel) --sea_level;
}

void SeaScene::settle_solid(FloatingSolid& solid) {
  solid.bob_phase = std::uint16_t(solid.bob_phase + 50);
  solid.bob_amplitude = std::int16_t(solid.bob_amplitude - 4);
  if (solid.bob_amplitude < 0) solid.bob_amplitude = 0;
}

void SeaScene::settle_solid_a(std::uint32_t) { settle_solid(solids[0]); }
void SeaScene::settle_solid_b(std::uint32_t) { settle_solid(solids[1]); }

void SeaScene::sail_boat(std::uint32_t) {
  if (boat_left < kScreenColumns) boat_left = std::int16_t(boat_left + 2);
}

void SeaScene::raise_sea_over_screen(std::uint32_t) {
  if (sea_level > kHighestSeaLevel) --sea_level;
}

bool run_sea_scene(Show& show) {
  SeaScene scene(show);
  return run_frame_loop(show, scene);
}

}  // namespace orb
