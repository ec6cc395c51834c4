#pragma once
// Seeks inside the running show. As each scene begins, the machine, the
// show and its player are kept as they are then (about 1 MB a scene, the
// first time only); a seek goes back (or on) to the latest kept moment at
// or before its target and runs on from there with the outputs quiet, on
// emulated time, until the target's refresh: the picture and the sound are
// then those of the whole run at that refresh.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>

#include "drive/show_drive.h"
#include "pc/machine.h"
#include "probe/show_probe.h"
#include "shell/intro.h"
#include "shell/show_moment.h"

namespace orb {

class SceneMoments final : public SceneSeeker {
 public:
  // `next_seek` gives the target of a seek asked for, once.
  SceneMoments(Machine& machine, ShowProbe& probe, std::function<std::optional<SeekTarget>()> next_seek)
      : machine_(machine), probe_(probe), next_seek_(std::move(next_seek)) {}

  void scene_begins(Show& show, ModulePlayer& player, int number) override;
  std::optional<int> seek(Show& show, ModulePlayer& player) override;

  std::size_t kept() const { return moments_.size(); }
  std::size_t bytes() const;

 private:
  struct Kept {
    std::uint32_t clock = 0;
    Machine::Moment machine;
    ShowMoment show;
  };
  Machine& machine_;
  ShowProbe& probe_;
  std::function<std::optional<SeekTarget>()> next_seek_;
  std::map<int, Kept> moments_;  // by scene number
};

}  // namespace orb
