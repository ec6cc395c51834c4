#include "shell/show_moment.h"

namespace orb {

ShowMoment show_moment(const Show& show, const ModulePlayer& player) {
  ShowMoment m;
  m.ticks = show.frame_clock.now();
  m.fraction = show.frame_clock.fraction;
  m.frame_time = show.frame_time;
  m.last_tick_time = show.last_tick_time;
  m.work_palette = show.work_palette;
  m.row_offsets = show.row_offsets;
  m.page_index = show.page_index;
  m.shared_angles = show.shared_angles;
  m.rotation = show.rotation;
  m.rotation32 = show.rotation32;
  m.sine = show.sine;
  m.random = show.random;
  m.module_storage = show.module_storage;
  m.master_volume = player.master_volume;
  m.timer_installed = player.timer_installed;
  m.interrupts_to_chain = player.interrupts_to_chain;
  return m;
}

void return_to(Show& show, ModulePlayer& player, const ShowMoment& m) {
  show.frame_clock.ticks.store(m.ticks, std::memory_order_release);
  show.frame_clock.fraction = m.fraction;
  show.frame_time = m.frame_time;
  show.last_tick_time = m.last_tick_time;
  show.work_palette = m.work_palette;
  show.row_offsets = m.row_offsets;
  show.page_index = m.page_index;
  show.shared_angles = m.shared_angles;
  show.rotation = m.rotation;
  show.rotation32 = m.rotation32;
  show.sine = m.sine;
  show.random = m.random;
  show.module_storage = m.module_storage;
  player.timer_installed = m.timer_installed;
  player.interrupts_to_chain = m.interrupts_to_chain;
  set_master_volume(player, m.master_volume);
}

}  // namespace orb
