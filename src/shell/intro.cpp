#include "shell/intro.h"

#include "display/modes.h"
#include "display/palette.h"
#include "shell/frame_clock.h"
#include "shell/show.h"

namespace orb {

// Bring-up sequence of the emulated PC until the shell's own lands: the
// display check, a mode set with a test picture for a second, text mode.
int run_intro(Machine& m, const IntroSettings&) {
  auto dcc = m.bios_display_combination();
  if (dcc.function != 0x1A || (dcc.active != 7 && dcc.active != 8)) {
    m.dos_print("Your computer lacks a VGA card...\r\n$");
    m.dos_terminate(1);
    return 1;
  }
  auto show = std::make_unique<Show>(m);
  m.set_show_clock(&show->frame_clock.ticks);
  m.set_interrupt_vector(Machine::kTimerVector, [&] { timer_prologue(m, show->frame_clock); });
  m.out8(0x43, 0x36);
  m.out8(0x40, FrameClock::kTimerCount & 0xFF);
  m.out8(0x40, FrameClock::kTimerCount >> 8);
  set_unchained_256(m);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      set_plane_mask(m, PlaneMask(1 << (x & 3)));
      show->display.write(std::uint16_t(y * 80 + x / 4), std::uint8_t(x ^ y));
    }
  while (show->frame_clock.now() < 70 && !esc_pressed(m)) wait_retrace(m);
  m.bios_set_mode(3);
  m.dos_terminate(0);
  return 0;
}

}  // namespace orb
