#pragma once
// The I/O ports of the PC's interrupt controller (8259A), interval timer
// (8253/8254) and keyboard controller, and the values the program writes
// to them.
#include <cstdint>

namespace orb {

namespace pic {
inline constexpr std::uint16_t kCommandPort = 0x20;  // ICW1, OCW2 and OCW3
inline constexpr std::uint16_t kMaskPort = 0x21;     // Interrupt Mask Register (OCW1)
// OCW2 non-specific end of interrupt: the highest level in service ends.
inline constexpr std::uint8_t kEndOfInterrupt = 0x20;
// Mask register bits; a set bit masks the line.
inline constexpr std::uint8_t kTimerIrq = 0x01;     // IRQ 0
inline constexpr std::uint8_t kKeyboardIrq = 0x02;  // IRQ 1
}  // namespace pic

namespace pit {
inline constexpr std::uint16_t kChannel0Port = 0x40;  // counter 0, the system timer
inline constexpr std::uint16_t kModePort = 0x43;      // Mode/Command register
// Mode/Command bytes for channel 0, count written low byte then high byte,
// binary counting.
inline constexpr std::uint8_t kChannel0RateGenerator = 0x34;  // mode 2, as the BIOS sets it
inline constexpr std::uint8_t kChannel0SquareWave = 0x36;     // mode 3
}  // namespace pit

namespace keyboard {
inline constexpr std::uint16_t kDataPort = 0x60;  // the last scan code the keyboard sent
inline constexpr std::uint8_t kEscapeMakeCode = 0x01;  // Esc pressed
}  // namespace keyboard

}  // namespace orb
