#include <algorithm>
#include <string_view>

#include "scenes/home_computer/home_computer_scene.h"

namespace orb {

namespace {

// A blank first row, then the banner, the memory line and the prompt.
constexpr std::string_view kBootText =
    "                                       \r\n"
    "   **** COMMODORE 64 BASIC V2.0 ****\r\n"
    "\n"
    " 64K RAM SYSTEM  38911 BASIC BYTES FREE\r\n"
    "\n"
    "READY.\r\n";

constexpr std::array<std::uint8_t, 131> make_boot_text() {
  static_assert(kBootText.size() + 1 == 131);
  std::array<std::uint8_t, 131> bytes{};
  std::copy(kBootText.begin(), kBootText.end(), bytes.begin());
  bytes.back() = 0;
  return bytes;
}

}  // namespace

const std::array<std::uint8_t, 131> BootScreenText = make_boot_text();

// "SYS 64738" and a last space, which only wipes the cursor.
const std::array<TypedKey, kTypedKeys> TypedCommand = {{
    {'S', 140},
    {'Y', 20},
    {'S', 20},
    {' ', 50},
    {'6', 70},
    {'4', 20},
    {'7', 40},
    {'3', 20},
    {'8', 20},
    {' ', 140},
}};

const std::array<std::uint8_t, 6> HomeComputerPalette = {
    8,  8,  45,  // background
    28, 28, 63,  // text, cursor and border
};

}  // namespace orb
