#pragma once
// The picture of concentric rings that the rings scene slides around.
#include <cstdint>
#include <vector>

namespace orb::rings {

inline constexpr int kRingWidth = 640;
inline constexpr int kRingHeight = 400;
inline constexpr int kRingBytesPerRow = kRingWidth / 8;

// 640 x 400, one bit a pixel, most significant bit leftmost: rings 8 pixels
// wide around (319.5, 199.5), a pixel set where its distance over 8, rounded,
// is even.
std::vector<std::uint8_t> make_ring_picture();

}  // namespace orb::rings
