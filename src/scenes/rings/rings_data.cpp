#include "scenes/rings/rings_data.h"

namespace orb {

Bytes ring_picture() { return asset("ring_picture.bin"); }

const std::array<WordPicture, 3> WordPictures = {{
    {"ring_word_1.bin", 2160, 54, 9},
    {"ring_word_2.bin", 1560, 39, 81},
    {"ring_word_3.bin", 2320, 58, 135},
}};

Bytes word_picture(int word) { return asset(WordPictures[word - 1].asset); }

namespace {

constexpr std::uint8_t kNothing[] = {0, 0, 0};
constexpr std::uint8_t kOneRing[] = {21, 13, 25};
constexpr std::uint8_t kTwoRings[] = {31, 21, 36};
constexpr std::uint8_t kThreeRings[] = {43, 30, 47};
constexpr std::uint8_t kWord[] = {44, 11, 11};
constexpr std::uint8_t kWordOneRing[] = {50, 18, 18};
constexpr std::uint8_t kWordTwoRings[] = {56, 28, 28};
constexpr std::uint8_t kWordThreeRings[] = {63, 39, 39};

constexpr std::array<std::uint8_t, kRingColours * 3> make_ring_palette() {
  const std::uint8_t* by_rings[] = {kNothing, kOneRing, kTwoRings, kThreeRings};
  const std::uint8_t* by_rings_with_word[] = {kWord, kWordOneRing, kWordTwoRings, kWordThreeRings};
  std::array<std::uint8_t, kRingColours * 3> palette{};
  for (int c = 0; c < kRingColours; ++c) {
    const int rings = (c & 1) + (c >> 1 & 1) + (c >> 2 & 1);
    const std::uint8_t* colour = c & 8 ? by_rings_with_word[rings] : by_rings[rings];
    for (int k = 0; k < 3; ++k) palette[3 * c + k] = colour[k];
  }
  return palette;
}

}  // namespace

const std::array<std::uint8_t, kRingColours* 3> RingPalette = make_ring_palette();

//                plane  x amp, ctr  y amp, ctr  x spd  y spd  wave spd  step  starts
const std::array<RingLayer, 3> RingLayers = {{
    {0, 90, 160, 100, 100, 19, 31, 28, 20, 0, 0, 0},
    {1, 90, 160, 100, 100, 29, 21, -32, 24, 0, 0, 0},
    {2, 90, 160, 100, 100, 25, 27, 36, 16, 0, 0, 0},
}};

}  // namespace orb
