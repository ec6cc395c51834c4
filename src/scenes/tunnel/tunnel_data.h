#pragma once
// Stored tables of the dot tunnel scene.
#include <array>
#include <cstdint>

namespace orb {

// TunnelOutline: 128 points of an ellipse with semi-axes 226 and 141, point
// i at angle 2 pi i / 128 from the bottom centre (y grows downward).
inline constexpr int kOutlinePoints = 128;
struct TunnelOutlineTable {
  std::array<std::int16_t, kOutlinePoints> x;
  std::array<std::int16_t, kOutlinePoints> y;
};
extern const TunnelOutlineTable TunnelOutline;

// TunnelPath: the closed path that the tunnel winds along, one entry a tick,
// x within -120..120 and y within -80..80.
inline constexpr int kTunnelPathEntries = 972;
std::int16_t tunnel_path_x(int entry);
std::int16_t tunnel_path_y(int entry);

// TunnelPalette: the colour counts the plane bits that are set, i.e. how
// many of a page's last four pictures have a dot there.
inline constexpr int kTunnelColours = 16;
extern const std::array<std::uint8_t, kTunnelColours * 3> TunnelPalette;

}  // namespace orb
