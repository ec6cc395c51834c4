#pragma once
// Stored tables of the interference rings scene.
#include <array>
#include <cstdint>

#include "assets/assets.h"

namespace orb {

// RingPicture: 640 x 400, one bit a pixel, 80 bytes a row, most significant
// bit leftmost: concentric rings 8 pixels wide around (319.5, 199.5).
inline constexpr int kRingPictureBytesPerRow = 80;
inline constexpr int kRingPictureRows = 400;
Bytes ring_picture();

// WordPictures: three handwritten words, 320 pixels (40 bytes) wide, that
// together read as one sentence, each stamped at its own screen row.
struct WordPicture {
  const char* asset;
  std::uint16_t bytes;
  std::uint16_t rows;
  std::uint16_t first_screen_row;
};
inline constexpr int kWordBytesPerRow = 40;
extern const std::array<WordPicture, 3> WordPictures;
Bytes word_picture(int word);  // word 1..3

// RingPalette: index c has one bit per ring layer (c mod 8) and the word bit
// (c div 8); more bits set give brighter colours, purple for the rings alone
// and red where a word lies over them.
inline constexpr int kRingColours = 16;
extern const std::array<std::uint8_t, kRingColours * 3> RingPalette;

// RingLayers: how each of the three ring copies drifts (x, y) and ripples
// (wave). Angles are sine-table angles, 4096 a turn.
struct RingLayer {
  std::uint8_t plane;
  std::int16_t x_amplitude, x_centre;
  std::int16_t y_amplitude, y_centre;
  std::int16_t x_speed, y_speed, wave_speed;  // per tick
  std::int16_t wave_step;                     // per screen row
  std::uint16_t x_start, y_start, wave_start;
};
extern const std::array<RingLayer, 3> RingLayers;

}  // namespace orb
