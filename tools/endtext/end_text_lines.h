#pragma once
// The closing text of the show as the scroller reads it, one entry a line.
#include <cstdint>
#include <span>
#include <string_view>

namespace orb::endtext {

enum class LineKind { kText, kFadeOut, kEnd };

struct Line {
  LineKind kind;
  std::string_view text;  // upper case, at most 29 characters
  std::uint8_t gap;       // blank rows after the line's 32 glyph rows
};

std::span<const Line> end_text_lines();

}  // namespace orb::endtext
