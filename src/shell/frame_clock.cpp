#include "shell/frame_clock.h"

namespace orb {

void timer_prologue(Machine& machine, FrameClock& clock) {
  clock.step();
  machine.out8(0x20, 0x20);
  machine.sti();
}

bool esc_pressed(Machine& machine) { return machine.in8(0x60) == 0x01; }

}  // namespace orb
