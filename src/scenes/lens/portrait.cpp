#include "scenes/lens/portrait.h"

namespace orb {

Bytes portrait_tile() { return asset("portrait_tile.bin"); }

void fade_portrait_in(Palette& work, std::uint32_t t, std::uint32_t start, int entries) {
  const std::int32_t n = fade_step(t, start, kPortraitFadeTicks);
  fade_bytes(PortraitPalette.data() + 3, WhitePalette.data() + 3, work.data() + 3, std::size_t(3 * entries),
             std::int8_t(n), kPortraitFadeTicks);
}

void fade_portrait_out(Palette& work, std::uint32_t t, std::uint32_t start, int entries) {
  const std::int32_t n = fade_step(t, start, kPortraitFadeTicks);
  fade_bytes(WhitePalette.data() + 3, PortraitPalette.data() + 3, work.data() + 3, std::size_t(3 * entries),
             std::int8_t(n), kPortraitFadeTicks);
}

}  // namespace orb
