#pragma once
// The register values and default DAC palettes that the VGA BIOS loads for
// the modes the show uses (03h text, 0Dh, 10h, 13h).
#include <array>
#include <cstdint>

#include "pc/vga.h"

namespace orb {

struct VgaModeTable {
  std::uint8_t mode;
  std::uint8_t misc;
  std::array<std::uint8_t, 5> seq;
  std::array<std::uint8_t, 25> crtc;
  std::array<std::uint8_t, 9> gc;
  std::array<std::uint8_t, 21> attr;
};

// Modes other than 03h, 0Dh, 10h and 13h fall back to text mode 03h.
const VgaModeTable& vga_mode_table(std::uint8_t mode);

void load_default_dac(std::uint8_t mode, std::array<Rgb6, 256>& dac);

}  // namespace orb
