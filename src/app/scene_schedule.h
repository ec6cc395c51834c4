#pragma once
// When the scenes run on the frame clock, for what measures the show's
// progress from outside (a render's percentage and time left).
#include <vector>

#include "capture/render_progress.h"

namespace orb {

// Scenes from_scene..to_scene in show order. Scenes 1 to 9 end at their
// fixed times; the end text and the final scene are paced by the display,
// so theirs are their usual number of refreshes on the frame clock.
std::vector<ScheduledScene> scene_schedule(int from_scene, int to_scene);

}  // namespace orb
