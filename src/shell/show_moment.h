#pragma once
// The program's own state at one moment, for a seek back to it: everything
// the show and its player keep between scenes, without the machine (which
// keeps its own, Machine::Moment) and without the wiring between them.
#include <array>
#include <cstdint>

#include "shell/module_player.h"
#include "shell/show.h"

namespace orb {

struct ShowMoment {
  std::uint32_t ticks = 0;
  std::uint16_t fraction = 0;
  std::uint32_t frame_time = 0, last_tick_time = 0;
  Palette work_palette{};
  RowOffsets row_offsets;
  std::uint16_t page_index = 0;
  SharedAngles shared_angles;
  RotationMatrix rotation;
  RotationMatrix32 rotation32;
  SineTable sine;
  RandomState random;
  std::array<std::uint8_t, kModuleStorageBytes> module_storage{};
  // The player's.
  int master_volume = 64;
  bool timer_installed = false;
  int interrupts_to_chain = 0;
};

ShowMoment show_moment(const Show& show, const ModulePlayer& player);
// Puts show and player back as they were; the sound device gets the
// player's volume of then.
void return_to(Show& show, ModulePlayer& player, const ShowMoment& moment);

}  // namespace orb
