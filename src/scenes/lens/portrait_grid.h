#pragma once
// The still picture of the lens scene: nine copies of the portrait, each
// turned or mirrored its own way, in a three-by-three grid on white.
#include <cstdint>
#include <span>

#include "assets/assets.h"

namespace orb {

inline constexpr int kGridWidth = 320, kGridHeight = 200;
inline constexpr std::size_t kGridBytes = std::size_t(kGridWidth) * kGridHeight;

// PortraitGrid in ScratchA, column by column: byte 200 x + y is pixel (x, y),
// so a column of the picture is a run of bytes.
inline std::size_t grid_offset(int x, int y) { return std::size_t(kGridHeight) * x + y; }

void build_portrait_grid(std::span<std::uint8_t> grid, Bytes tile);

}  // namespace orb
