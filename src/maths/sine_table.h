#pragma once
// The sine table and the angle convention that every scene shares.
//
// An angle is a 16-bit word in 1/4096 of a turn whose two low bits are
// ignored: its sine is entry (angle AND 0FFCh) / 4 and its cosine the entry
// 256 further on. Entries 1,024..1,279 repeat 0..255 so that the cosine of
// any angle is a plain lookup.
#include <array>
#include <cstdint>

namespace orb {

inline constexpr std::int32_t FIXED_ONE = 16384;

struct SineTable {
  std::array<std::int32_t, 1280> entries{};

  std::int32_t operator[](int i) const { return entries[i]; }
  std::int32_t sine(std::uint16_t angle) const { return entries[(angle & 0x0FFC) >> 2]; }
  std::int32_t cosine(std::uint16_t angle) const { return entries[((angle & 0x0FFC) >> 2) + 256]; }
};

// The stored quarter wave, entries 0..256.
extern const std::array<std::int32_t, 257> SineQuarterWave;

// Completes the table from the stored quarter wave.
void build_sine_table(SineTable& table);

}  // namespace orb
