#pragma once
// Turns the adapter's state into the picture of one refresh. Everything is
// decoded from the registers, not from a remembered mode number, because the
// scenes reprogram the CRTC after the BIOS has set a mode.
#include <cstdint>
#include <span>

#include "pc/picture.h"
#include "pc/text_console.h"
#include "pc/vga.h"

namespace orb {

struct TextFont {
  // 256 glyphs of 16 rows, one byte per row, bit 7 leftmost.
  std::span<const std::uint8_t> glyphs;
};

// `refresh` counts refreshes since power-on; text mode blinks its cursor
// with it (16 refreshes on, 16 off).
void compose_picture(const Vga& vga, const TextConsole& console, const TextFont& font,
                     std::int64_t refresh, Picture& out);

}  // namespace orb
