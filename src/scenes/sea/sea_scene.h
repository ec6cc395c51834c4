#pragma once
// Scene 9: a sky fades in, a four-wave sea rises to the middle of the screen,
// two golden solids shoot out of it, bounce and float, a boat sails across,
// and at last the sea rises over everything.
#include <array>
#include <cstddef>
#include <cstdint>

#include "scenes/sea/boat.h"
#include "scenes/sea/floating_solids.h"
#include "scenes/sea/polygon_filler.h"
#include "scenes/sea/sea_data.h"
#include "scenes/sea/sea_surface.h"
#include "shell/show.h"
#include "shell/timeline.h"

namespace orb {

// Moves each of `count` bytes one unit toward its target; true when any
// changed.
bool step_fade(std::uint8_t* current, const std::uint8_t* target, std::size_t count);

class SeaScene : public TimelineScene {
 public:
  static constexpr int kPages = 4;
  static constexpr std::uint32_t kStartTime = 8939;
  static constexpr std::uint32_t kEndTime = 9947;
  static constexpr std::uint16_t kPageBytes = 16384;
  static const std::array<TimelineEvent<SeaScene>, 6> kTimeline;

  // The set-up: black DAC, cleared pages, the scene palette with a black
  // sky, two scan lines a row, the row table and the solids' clip band.
  explicit SeaScene(Show& show);

  // The loop's parts.
  void tick_extras();
  void draw();
  std::uint16_t page_start(int page) const { return std::uint16_t(page * kPageBytes); }
  void upload_palette();

  // Timeline handlers.
  void fade_in_sky(std::uint32_t t);
  void raise_sea_to_middle(std::uint32_t t);
  void settle_solid_a(std::uint32_t t);
  void settle_solid_b(std::uint32_t t);
  void sail_boat(std::uint32_t t);
  void raise_sea_over_screen(std::uint32_t t);

  // State, open to tests.
  Show& show;
  std::array<WaveComponent, kWaveComponents> waves = WavesAtStart;
  std::int16_t sea_level = kScreenRows;
  WaveHeights heights;
  VertexSet vertices = StoredVertexSet;
  std::array<FloatingSolid, 2> solids = FloatingSolidsAtStart;
  std::array<Point32, kSolidVertices> camera{};
  std::array<ScreenPoint, kSolidVertices> screen{};
  std::array<FaceRecord, kSolidFaces> faces = make_solid_faces();
  std::int16_t boat_left = kBoatStartColumn;
  PolygonFiller filler;

 private:
  void settle_solid(FloatingSolid& solid);
};

inline constexpr std::array<TimelineEvent<SeaScene>, 6> SeaScene::kTimeline = {{
    {8939, 74474, &SeaScene::fade_in_sky, &SeaScene::no_op_handler},
    {8995, 9611, &SeaScene::raise_sea_to_middle, &SeaScene::no_op_handler},
    {9107, 9611, &SeaScene::settle_solid_a, &SeaScene::no_op_handler},
    {9135, 9611, &SeaScene::settle_solid_b, &SeaScene::no_op_handler},
    {9387, 10239, &SeaScene::sail_boat, &SeaScene::no_op_handler},
    {9611, kForever, &SeaScene::raise_sea_over_screen, &SeaScene::no_op_handler},
}};

// Sets the scene up and runs it until 9,947; true when Esc ended it.
bool run_sea_scene(Show& show);

}  // namespace orb
