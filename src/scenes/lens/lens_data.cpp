// Stored tables of the lens scene: its palette and the lens's path.
#include "scenes/lens/lens_motion.h"
#include "scenes/lens/portrait.h"

namespace orb {

namespace {

// The blue-tinted ramp of entries 65..128: red and green lag behind blue.
constexpr std::array<std::uint8_t, 64> kTintRedGreen = {
    0,  0,  1,  2,  3,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 33, 34, 35, 36, 37, 38, 39,
    40, 41, 42, 43, 44, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
constexpr std::array<std::uint8_t, 64> kTintBlue = {
    0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr std::array<std::uint8_t, kPortraitPaletteEntries * 3> make_portrait_palette() {
  std::array<std::uint8_t, kPortraitPaletteEntries * 3> p{};
  for (int k = 1; k <= 64; ++k) {  // grey ramp: entry k is k - 1
    p[3 * k] = p[3 * k + 1] = p[3 * k + 2] = std::uint8_t(k - 1);
  }
  for (int i = 0; i < 64; ++i) {
    const int k = 65 + i;
    p[3 * k] = p[3 * k + 1] = kTintRedGreen[i];
    p[3 * k + 2] = kTintBlue[i];
  }
  return p;
}

}  // namespace

const std::array<std::uint8_t, kPortraitPaletteEntries * 3> PortraitPalette = make_portrait_palette();

const LensMotion kInitialLensMotion = {
    .amplitude_x1 = 120, .amplitude_x2 = 10,
    .amplitude_y1 = 60, .amplitude_y2 = 10,
    .speed_x1 = 17, .speed_x2 = 47,
    .speed_y1 = 11, .speed_y2 = 55,
    .angle_x1 = 0, .angle_x2 = 0, .angle_y1 = 0, .angle_y2 = 0,
    .x = 120, .y = 60,
    .drawn_x = {120, 120, 120, 120},
    .drawn_y = {60, 60, 60, 60},
};

}  // namespace orb
