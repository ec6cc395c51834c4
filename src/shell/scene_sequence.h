#pragma once
// The scenes in show order and the start-up tables they need.
#include <span>

#include "shell/show.h"

namespace orb {

struct SceneEntry {
  int number;            // 1..11
  const char* name;
  bool (*run)(Show&);    // true when Esc ended the scene
};

// Scenes 1..10 in order (the final scene is run by the shell on its own).
std::span<const SceneEntry> scene_sequence();

// The final scene; it reports nothing.
extern void (*const final_scene)(Show&);

// The start-up precalculations, in their fixed order (the cloud map is the
// first user of the random generator).
void run_startup_tables(Show& show);

}  // namespace orb
