#pragma once
// The curve trail scene's stored tables. The caption and the two sine
// tables are made by tools/curve_trail; the palette and phases live here.
#include <array>
#include <cstdint>
#include <span>

namespace orb {

inline constexpr int kCaptionWidth = 80;
inline constexpr int kCaptionRows = 6;
inline constexpr int kCaptionPlaneBytes = kCaptionWidth / 4;  // 20 pixels of one plane

// CaptionStrip: 6 rows of 80 bytes, each row plane by plane (the 20 pixels
// of plane 0, then plane 1, 2, 3): pixel (x, r) is byte 80r + 20(x mod 4) + x div 4.
std::span<const std::uint8_t> caption_strip();

// CurveSineX and CurveSineY: one turn of 1024 entries, amplitudes 118 and 98.
struct CurveSines {
  std::array<std::int16_t, 1024> x, y;
};
const CurveSines& curve_sines();

// CurvePalette: DAC entries 0..79; 16..79 are the TrailRamp.
inline constexpr int kCurvePaletteEntries = 80;
inline constexpr int kTrailRampEntries = 64;
inline constexpr int kTrailRampFirst = 16;
extern const std::array<std::uint8_t, 3 * kCurvePaletteEntries> CurvePalette;
// TrailRamp: 64 colours from blue-grey (0) to white (63).
std::span<const std::uint8_t> trail_ramp();

// CurvePhases: in 1/2048 turn, x0..x3 then y0..y3.
struct CurvePhaseTable {
  std::array<std::uint16_t, 8> start;
  std::array<std::uint16_t, 8> drift_per_frame;
  std::array<std::int16_t, 8> step_per_dot;
};
extern const CurvePhaseTable CurvePhases;

}  // namespace orb
