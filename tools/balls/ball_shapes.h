#pragma once
// The point sets the ball cloud morphs through.
#include <array>
#include <cstdint>
#include <vector>

namespace orb::balls {

inline constexpr int kBalls = 64;
inline constexpr int kShapeSets = 6;
inline constexpr int kGrid = 150;  // spacing of the dot font, in object units

// 64 x values, then 64 y values, then 64 z values.
using ShapeSet = std::array<std::int16_t, 3 * kBalls>;

// Set 0 (zeros, filled with the random cloud at run time) and sets 1..5 in
// morph order: ORB, the saddle ring, BY, the barrel, TOVIK.
std::array<ShapeSet, kShapeSets> make_ball_shapes();

// A word in the dot font: one string per row, '#' for a dot; columns are
// `kGrid` apart from `left_x` on, rows `kGrid` apart from `top_y` down.
struct DotWord {
  std::vector<const char*> rows;
  int left_x;
  int top_y;
};

// The three words of the letter sets (1, 3 and 5).
const DotWord& logo_word();   // ORB
const DotWord& by_word();     // BY
const DotWord& group_word();  // TOVIK

}  // namespace orb::balls
