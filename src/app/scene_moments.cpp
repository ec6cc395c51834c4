#include "app/scene_moments.h"

namespace orb {

void SceneMoments::scene_begins(Show& show, ModulePlayer& player, int number) {
  if (moments_.count(number)) return;
  moments_.emplace(number, Kept{show.frame_clock.now(), machine_.moment(), show_moment(show, player)});
}

std::optional<int> SceneMoments::seek(Show& show, ModulePlayer& player) {
  const std::optional<SeekTarget> target = next_seek_();
  if (!target || moments_.empty()) return std::nullopt;
  // The latest moment at or before the target; the first when none is.
  auto from = moments_.begin();
  for (auto it = moments_.begin(); it != moments_.end(); ++it)
    if (target->scene > 0 ? it->first <= target->scene : it->second.clock <= target->clock) from = it;
  const int number = from->first;
  // Quiet since the seek was asked for (Machine::check_quit), and until the
  // end of the target's first refresh, which so comes of emulated time
  // alone, exactly as in a whole run; live time goes on from there.
  const ShowProbe& probe = probe_;
  if (target->scene > 0) {
    machine_.set_outputs_quiet_until([&probe, scene = target->scene] { return probe.now().scene >= scene; });
  } else {
    machine_.set_outputs_quiet_until([&probe, clock = target->clock] {
      const ShowFacts now = probe.now();
      return now.clock_running && now.frame_clock >= clock;
    });
  }
  machine_.return_to(from->second.machine);
  return_to(show, player, from->second.show);
  probe_.set_scene(number);
  return number;
}

std::size_t SceneMoments::bytes() const {
  std::size_t total = 0;
  for (const auto& [number, kept] : moments_)
    total += sizeof kept + kept.machine.conventional.size();
  return total;
}

}  // namespace orb
