#pragma once
// The lens as a lookup table: for each of the 80 x 80 pixels of the lens
// square, which pixel of the square grabbed from the picture it shows.
#include <cstdint>
#include <span>

namespace orb {

inline constexpr int kLensSize = 80;
inline constexpr int kLensPixels = kLensSize * kLensSize;
inline constexpr std::uint16_t kOutsideLens = 65535;  // leave the page pixel alone

// LensBlock (the grabbed square, column by column: byte 80 i + j is lens
// column i, row j) and LensTable (6,400 little-endian words in the same
// order) at the start of ScratchB.
class LensBuffers {
 public:
  static constexpr std::size_t kBytes = kLensPixels * 3;

  explicit LensBuffers(std::span<std::uint8_t> scratch_b) : bytes_(scratch_b.first(kBytes)) {}

  std::uint8_t* block() { return bytes_.data(); }
  const std::uint8_t* block() const { return bytes_.data(); }
  std::uint16_t entry(int k) const {
    const std::uint8_t* e = bytes_.data() + kLensPixels + 2 * k;
    return std::uint16_t(e[0] | e[1] << 8);
  }
  void set_entry(int k, std::uint16_t value) {
    std::uint8_t* e = bytes_.data() + kLensPixels + 2 * k;
    e[0] = std::uint8_t(value);
    e[1] = std::uint8_t(value >> 8);
  }

 private:
  std::span<std::uint8_t> bytes_;
};

// Both passes: the main lens of radius 38 and the small bulge near its top.
// Every entry inside is 80 sc + sr with sc, sr in 1..78.
void build_lens_table(LensBuffers& lens);

}  // namespace orb
