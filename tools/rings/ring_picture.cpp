#include "ring_picture.h"

namespace orb::rings {

namespace {

// round(d / 8) for d = sqrt(squared_twice) / 2, in integers: with doubled
// coordinates the distance is sqrt(D) / 2, and round(d / 8) = n exactly when
// 16n - 8 <= sqrt(D) < 16n + 8. D is a sum of two odd squares (2 mod 8),
// never the square of a multiple of 8, so no pixel sits on a boundary.
int rounded_ring_number(std::int64_t squared_twice) {
  int n = 0;
  for (;;) {
    const std::int64_t edge = 16 * (n + 1) - 8;
    if (edge * edge > squared_twice) return n;
    ++n;
  }
}

}  // namespace

std::vector<std::uint8_t> make_ring_picture() {
  std::vector<std::uint8_t> picture(std::size_t(kRingBytesPerRow) * kRingHeight, 0);
  for (int y = 0; y < kRingHeight; ++y) {
    const std::int64_t dy = 2 * y - (kRingHeight - 1);
    for (int x = 0; x < kRingWidth; ++x) {
      const std::int64_t dx = 2 * x - (kRingWidth - 1);
      if (rounded_ring_number(dx * dx + dy * dy) % 2 == 0)
        picture[std::size_t(y) * kRingBytesPerRow + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
  }
  return picture;
}

}  // namespace orb::rings
