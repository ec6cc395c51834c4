#include "shell/module_player.h"

#include "pc/system_ports.h"

namespace orb {

namespace {

void program_timer(Machine& m, std::uint16_t count) {
  m.out8(pit::kModePort, pit::kChannel0SquareWave);
  m.out8(pit::kChannel0Port, std::uint8_t(count & 0xFF));
  m.out8(pit::kChannel0Port, std::uint8_t(count >> 8));
}

// The player's timer interrupt. The clock step comes first, before anything
// of the player, so the show's timing never depends on the music.
void timer_interrupt(ModulePlayer& p) {
  timer_prologue(p.machine, p.frame_clock);
  if (!p.music_enabled) return;
  if (--p.interrupts_to_chain == 0) {
    p.interrupts_to_chain = kChainEvery;
    if (p.replaced_handler) p.replaced_handler();
  }
}

}  // namespace

void player_init(ModulePlayer& p) { p.load_error = 0; }

void player_reset_song(ModulePlayer&) {
  // Nothing to keep: the sound device plays every song from order 0, row 0
  // at speed 6 (MusicDevice::start).
}

void player_load_module(ModulePlayer& p, std::span<const std::uint8_t> module) {
  p.load_error = p.machine.music().load(module) ? 0 : kLoadErrorNoMemory;
}

void player_start(ModulePlayer& p) {
  Machine& m = p.machine;
  m.cli();
  p.replaced_handler = m.interrupt_vector(Machine::kTimerVector);
  p.interrupts_to_chain = kChainEvery;
  m.set_interrupt_vector(Machine::kTimerVector, [&p] { timer_interrupt(p); });
  program_timer(m, FrameClock::kTimerCount);
  p.timer_installed = true;
  if (p.probe) p.probe->set_frame_clock(&p.frame_clock.ticks);
  if (p.music_enabled) m.music().start(m.now());
  m.sti();
}

void player_stop(ModulePlayer& p) {
  Machine& m = p.machine;
  if (!p.timer_installed) return;
  m.cli();
  if (p.music_enabled) m.music().stop(m.now());
  program_timer(m, 0);  // 0 counts 65,536: the normal 18.2 Hz
  m.set_interrupt_vector(Machine::kTimerVector, p.replaced_handler);
  p.replaced_handler = nullptr;
  p.timer_installed = false;
  if (p.probe) p.probe->set_frame_clock(nullptr);
  m.sti();
}

void player_free(ModulePlayer& p) {
  // Also after a failed load: whatever part of the module it took goes back.
  p.machine.music().release();
}

void set_master_volume(ModulePlayer& p, int volume) {
  p.master_volume = volume < 0 ? 0 : volume > 64 ? 64 : volume;
  if (p.music_enabled) p.machine.music().set_master_volume(p.master_volume, p.machine.now());
}

}  // namespace orb
