#include <cstring>

#include "scenes/rings/rings_data.h"
#include "scenes/rings/rings_scene.h"

namespace orb {

void build_shifted_rings(Show& show) {
  const Bytes picture = ring_picture();
  for (int s = 1; s <= 7; ++s) {
    std::uint8_t* version = show.shifted_rings(s).data();
    std::memcpy(version, picture.data(), kShiftedRingBytes);
    // Each row is one 640-bit string: bits leave at the left, clear bits
    // come in at the right, nothing passes into the row above.
    for (int row = 0; row < kRingPictureRows; ++row) {
      std::uint8_t* bytes = version + row * kRingPictureBytesPerRow;
      for (int i = 0; i + 1 < kRingPictureBytesPerRow; ++i)
        bytes[i] = std::uint8_t(bytes[i] << s | bytes[i + 1] >> (8 - s));
      bytes[kRingPictureBytesPerRow - 1] = std::uint8_t(bytes[kRingPictureBytesPerRow - 1] << s);
    }
  }
}

}  // namespace orb
