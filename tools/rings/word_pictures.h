#pragma once
// Handwritten words set in a script font and cut to one bit a pixel.
#include <cstdint>
#include <string>
#include <vector>

namespace orb::rings {

inline constexpr int kWordWidth = 320;
inline constexpr int kWordBytesPerRow = kWordWidth / 8;

enum class Placement { left, centre, right };

struct WordRequest {
  std::string text;  // ASCII
  int rows;          // height of the picture
  Placement placement;
};

// The word at the largest pixel size whose ink fits the picture with a small
// margin, placed across the 320 pixels as asked and centred vertically.
// Pixels are set where the anti-aliased coverage is at least one half.
// Throws std::runtime_error with a one-line reason.
std::vector<std::uint8_t> rasterise_word(const std::string& font_path, const WordRequest& word);

}  // namespace orb::rings
