#include "scenes/cloud_zoom/cloud_scene.h"

#include <algorithm>

#include "assets/assets.h"
#include "display/display_memory.h"
#include "display/modes.h"
#include "display/palette.h"

namespace orb {

namespace {

// Planes 0..2 take the even cell of a byte, then planes 2..3 the odd one,
// so plane 2 ends up with the odd cell: two pixels per cell.
constexpr PlaneMask kEvenCellPlanes = 0x07, kOddCellPlanes = 0x0C;

}  // namespace

Bytes hue_strip() { return asset("hue_strip.bin"); }

const std::array<TimelineEvent<CloudScene>, 3> CloudScene::kTimeline = {{
    {kFadeInStart, kFadeOutStart, &CloudScene::no_op_handler, &CloudScene::fade_clouds_in},
    {kFadeInStart, kUntilSceneEnd, &CloudScene::advance_cloud_angles, &CloudScene::update_cloud_view},
    {kFadeOutStart, kUntilSceneEnd, &CloudScene::no_op_handler, &CloudScene::fade_clouds_out},
}};

CloudScene::CloudScene(Show& show) : show_(show), map_(show.tail_buffer()), hues_(hue_strip()) {}

void CloudScene::set_up() {
  Machine& m = show_.machine;
  show_.work_palette.fill(63);
  load_palette(m, 1, 255, show_.work_palette.data() + 3);  // the border keeps its colour
  set_plane_mask(m, kAllPlanes);
  show_.display.fill(0, 1, 65536);
  wait_retrace(m);
  write_crtc(m, crtc::kMaximumScanLine, kScanLinesPerRow);
}

void CloudScene::upload_palette() { load_palette(show_.machine, 0, 256, show_.work_palette.data()); }

void CloudScene::tick_extras() {
  if (++colour_shift_ == kHueCycleEntries) colour_shift_ = 0;
}

void CloudScene::draw_cloud_frame() {
  // Sample positions in 8.8, wrapping with the map: cell 80 (row 50) sits
  // on the pan position.
  std::uint16_t p = std::uint16_t(16 * view_.offset_x - 80 * view_.step_x);
  for (std::uint8_t& column : column_samples_) {
    column = std::uint8_t(p >> 8);
    p = std::uint16_t(p + view_.step_x);
  }
  std::uint16_t q = std::uint16_t(16 * view_.offset_y - 50 * view_.step_y);
  for (std::uint8_t& row : row_samples_) {
    row = std::uint8_t(q >> 8);
    q = std::uint16_t(q + view_.step_y);
  }

  Machine& m = show_.machine;
  const std::uint16_t base = page_start(show_.page_index);
  std::array<std::uint8_t, 80> even{}, odd{};
  for (int j = 0; j < kRows; ++j) {
    const std::uint8_t* map_row = &map_[std::size_t(256 * row_samples_[std::size_t(j)])];
    for (int b = 0; b < 80; ++b) {
      even[std::size_t(b)] = map_row[column_samples_[std::size_t(2 * b)]];
      odd[std::size_t(b)] = map_row[column_samples_[std::size_t(2 * b + 1)]];
    }
    const std::uint16_t row = std::uint16_t(base + 80 * j);
    set_plane_mask(m, kEvenCellPlanes);
    show_.display.copy_in(row, even.data(), even.size());
    set_plane_mask(m, kOddCellPlanes);
    show_.display.copy_in(row, odd.data(), odd.size());
  }
}

void CloudScene::update_cloud_view(std::uint32_t) {
  const SineTable& s = show_.sine;
  // 16 when the sine is -1, 1,024 when it is +1.
  auto step = [&](std::uint16_t angle) {
    const std::uint32_t lifted = std::uint32_t(s.sine(angle) + FIXED_ONE) >> 1;
    return std::int16_t(lifted * 1008 / std::uint32_t(FIXED_ONE) + 16);
  };
  view_.step_x = step(view_.zoom_angle_x);
  view_.step_y = step(view_.zoom_angle_y);
  view_.offset_x = std::int16_t(8192 * s.sine(show_.shared_angles.second(0)) / FIXED_ONE);
  view_.offset_y = std::int16_t(8192 * s.sine(show_.shared_angles.second(1)) / FIXED_ONE);
}

void CloudScene::advance_cloud_angles(std::uint32_t) {
  view_.zoom_angle_x = std::uint16_t(view_.zoom_angle_x + 14);
  view_.zoom_angle_y = std::uint16_t(view_.zoom_angle_y + 11);
  show_.shared_angles.second(0) = std::uint16_t(show_.shared_angles.second(0) + 3);
  show_.shared_angles.second(1) = std::uint16_t(show_.shared_angles.second(1) + 5);
}

void CloudScene::fade_clouds_in(std::uint32_t t) {
  const std::int32_t n = fade_step(t, kFadeInStart, kFadeTicks);
  std::uint8_t* work = show_.work_palette.data();
  fade_bytes(&hues_[3 * std::size_t(colour_shift_)], WhitePalette.data() + 3, work + 3, 765, std::int8_t(n),
             kFadeTicks);
  fade_bytes(BlackPalette.data(), WhitePalette.data(), work, 3, std::int8_t(n), kFadeTicks);
}

void CloudScene::fade_clouds_out(std::uint32_t t) {
  const std::int32_t n = fade_step(t, kFadeOutStart, kFadeTicks);
  const std::uint8_t* hues = &hues_[3 * std::size_t(colour_shift_)];
  fade_bytes(BlackPalette.data() + 3, hues, show_.work_palette.data() + 3, 765, std::int8_t(n), kFadeTicks);
}

bool run_cloud_scene(Show& show) {
  CloudScene scene(show);
  scene.set_up();
  return run_frame_loop(show, scene);
}

}  // namespace orb
