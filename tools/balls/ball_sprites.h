#pragma once
// The nine shaded ball sprites and their palette groups.
#include <array>
#include <cstdint>

namespace orb::balls {

inline constexpr int kSprites = 9;
inline constexpr int kSpriteSize = 12;
inline constexpr int kSpriteBytes = 144;
inline constexpr int kOutlineShade = 12;    // black in every group
inline constexpr int kHighlightShade = 15;  // the brightest of every group

// The round footprint: by column, the first and last row written.
inline constexpr int kFootprintFirstRow[kSpriteSize] = {4, 2, 1, 1, 0, 0, 0, 0, 1, 1, 2, 4};
inline constexpr int kFootprintLastRow[kSpriteSize] = {7, 9, 10, 10, 11, 11, 11, 11, 10, 10, 9, 7};

// Byte of pixel (x, y) in a sprite: four blocks of 36 bytes, one per column
// phase, three bytes a row.
constexpr int sprite_byte(int x, int y) { return 36 * (x % 4) + 3 * y + x / 4 - 1; }

using Sprite = std::array<std::uint8_t, kSpriteBytes>;

// Colour indices 48 + 16n + shade for sprite n.
std::array<Sprite, kSprites> make_ball_sprites();

// 9 groups of 16 shades, 3 bytes (6-bit red, green, blue) each.
std::array<std::uint8_t, kSprites * 16 * 3> make_ball_palette();

}  // namespace orb::balls
