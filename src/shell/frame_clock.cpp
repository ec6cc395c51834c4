#include "shell/frame_clock.h"

#include "pc/system_ports.h"

namespace orb {

void timer_prologue(Machine& machine, FrameClock& clock) {
  clock.step();
  machine.out8(pic::kCommandPort, pic::kEndOfInterrupt);
  machine.sti();
}

bool esc_pressed(Machine& machine) { return machine.in8(keyboard::kDataPort) == keyboard::kEscapeMakeCode; }

}  // namespace orb
