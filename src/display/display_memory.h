#pragma once
// The display memory as the scenes see it: one 64 KiB window over four
// planes, written through the plane mask.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace orb {

// Plane k is bit k. Scenes stepping pixel by pixel keep the mask as a byte
// whose high nibble repeats the low one (11h, 22h, 44h, 88h); only the low
// four bits reach the register.
using PlaneMask = std::uint8_t;

inline constexpr PlaneMask kAllPlanes = 0x0F;

// Sequencer Map Mask (index 02h).
void set_plane_mask(Machine& machine, PlaneMask mask);

// Rotates a doubled-nibble mask one plane on; true when it wrapped from
// plane 3 to plane 0, which means the next pixel lies in the next byte.
inline bool rotate_plane_mask(PlaneMask& mask) {
  const bool wrapped = mask & 0x80;
  mask = PlaneMask(mask << 1 | mask >> 7);
  return wrapped;
}

class DisplayMemory {
 public:
  explicit DisplayMemory(Vga& vga) : vga_(vga) {}

  void write(std::uint16_t offset, std::uint8_t value) { vga_.write(offset, value); }
  std::uint8_t read(std::uint16_t offset) const { return vga_.read(offset); }
  // n bytes from `source` to offset.. (wrapping at 64 KiB, as the window does).
  void copy_in(std::uint16_t offset, const std::uint8_t* source, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) vga_.write(std::uint16_t(offset + i), source[i]);
  }
  void fill(std::uint16_t offset, std::uint8_t value, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) vga_.write(std::uint16_t(offset + i), value);
  }

 private:
  Vga& vga_;
};

}  // namespace orb
