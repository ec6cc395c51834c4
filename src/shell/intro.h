#pragma once
// The whole life of the program on its machine: checks, title page, the
// show, and the machine put back as it was.
#include "platform/machine.h"

namespace orb {

struct IntroSettings {
  int from_scene = 1;  // scenes before it run without outputs
};

// Returns the exit status (also recorded with the DOS terminate call).
int run_intro(Machine& machine, const IntroSettings& settings = {});

}  // namespace orb
