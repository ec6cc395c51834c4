#pragma once
// Where the lens is and how it moves: two sums of sines, one per axis.
#include <array>
#include <cstdint>

namespace orb {

struct LensMotion {
  std::int16_t amplitude_x1, amplitude_x2;
  std::int16_t amplitude_y1, amplitude_y2;
  std::int16_t speed_x1, speed_x2;
  std::int16_t speed_y1, speed_y2;
  std::uint16_t angle_x1, angle_x2, angle_y1, angle_y2;  // 1/4096 turn
  std::int16_t x, y;                                     // current top-left of the lens square
  // Where the lens was last drawn on each of the four pages, so a page is
  // repaired only there.
  std::array<std::int16_t, 4> drawn_x, drawn_y;
};

extern const LensMotion kInitialLensMotion;

}  // namespace orb
