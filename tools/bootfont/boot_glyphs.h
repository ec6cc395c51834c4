#pragma once
// The home-computer screen's character set as drawn: one 8 x 8 picture per
// code, '#' for ink and '.' for background, rows from the top.
#include <array>
#include <span>
#include <string_view>

namespace orb::bootfont {

struct GlyphDrawing {
  char code;
  std::array<std::string_view, 8> rows;
};

// Codes 32..96 in order; 96 is the solid block of the cursor.
std::span<const GlyphDrawing> boot_glyphs();

}  // namespace orb::bootfont
