#include <cstring>

#include "scenes/tunnel/tunnel_data.h"
#include "scenes/tunnel/tunnel_scene.h"

namespace orb {

void build_tunnel_rings(Show& show) {
  std::uint8_t* x_values = show.scratch_b().data();
  std::uint8_t* y_values = x_values + TunnelScene::kRings * kOutlinePoints * 2;
  for (int j = 0; j < TunnelScene::kRings; ++j) {
    const std::int32_t scale = 128 + 14 * j;  // in 1/1024: 128 (far) .. 1010 (near)
    for (int i = 0; i < kOutlinePoints; ++i) {
      const auto x = std::int16_t(TunnelOutline.x[i] * scale / 1024);
      const auto y = std::int16_t(TunnelOutline.y[i] * scale / 1024);
      const std::size_t at = 2 * std::size_t(kOutlinePoints * j + i);
      std::memcpy(x_values + at, &x, 2);
      std::memcpy(y_values + at, &y, 2);
    }
  }
}

}  // namespace orb
