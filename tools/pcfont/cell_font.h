#pragma once
// A bitmap font cut into fixed character cells, the way the VGA's character
// generator stores it: one byte per row, most significant bit leftmost.
#include <array>
#include <cstdint>
#include <string>

namespace orb::pcfont {

inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kGlyphCount = 256;

using CellFont = std::array<std::uint8_t, kGlyphCount * kCellHeight>;

// Unicode character shown for each code; U+0000 leaves the cell blank.
using CodePage = std::array<char32_t, kGlyphCount>;

// Takes the 8x16 bitmap strike of a Unicode font and places the glyph of
// each code's character in its cell by the font's baseline, pixel for pixel.
// Throws std::runtime_error with a one-line reason when the file has no such
// strike, lacks a character, or a glyph does not fit the cell.
CellFont rasterise_cell_font(const std::string& font_path, const CodePage& code_page);

}  // namespace orb::pcfont
