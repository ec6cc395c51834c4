#pragma once
// The ball cloud's stored tables. The shapes, sprites and ball colours are
// made by tools/balls; the tiles are small enough to live here.
#include <array>
#include <cstdint>
#include <span>

namespace orb {

inline constexpr int kBallCount = 64;
inline constexpr int kShapeValues = 3 * kBallCount;  // x values, y values, z values
inline constexpr int kShapeSetCount = 6;
inline constexpr int kBallSpriteCount = 9;
inline constexpr int kBallSpriteBytes = 144;
inline constexpr int kTileCount = 40;  // 8 x 5
inline constexpr int kTileBackgroundBytes = 80 * 200;

using ShapeSet = std::array<std::int16_t, kShapeValues>;

// BallShapes as stored: set 0 is zeros until the random cloud fills it.
std::array<ShapeSet, kShapeSetCount> stored_ball_shapes();

// BallSprites: nine sprites of 144 bytes; pixel (x, y) of sprite n is byte
// ball_sprite_byte(x, y) of it.
std::span<const std::uint8_t> ball_sprites();
constexpr int ball_sprite_byte(int x, int y) { return 36 * (x % 4) + 3 * y + x / 4 - 1; }
// The round 112-pixel footprint: by column, the first and last row drawn.
inline constexpr std::array<std::uint8_t, 12> kBallFirstRow = {4, 2, 1, 1, 0, 0, 0, 0, 1, 1, 2, 4};
inline constexpr std::array<std::uint8_t, 12> kBallLastRow = {7, 9, 10, 10, 11, 11, 11, 11, 10, 10, 9, 7};

// BallPalette: entries 48..191, sixteen shades for each sprite.
std::span<const std::uint8_t> ball_palette();

// TileBackground: 80 bytes a row, each byte four pixels of one tile colour.
extern const std::array<std::uint8_t, kTileBackgroundBytes> TileBackground;
// TileColours: entries 8..47, the vignette of the tiles.
extern const std::array<std::uint8_t, 3 * kTileCount> TileColours;
// Start values of the two spiral countdowns, tile 8r + c at index 8r + c.
extern const std::array<std::int16_t, kTileCount> TileCountdownIn;
extern const std::array<std::int16_t, kTileCount> TileCountdownOut;

}  // namespace orb
