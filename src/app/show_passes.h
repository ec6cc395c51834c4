#pragma once
// --loop: once the show has ended the program runs again on the same
// machine, its title page answered as the first pass's was. Each pass
// starts where the first did, with seeks of its own: a later start is a
// seek planned before the show, and live the keys seek inside it. The
// window's program, its offline runs and the web build's all pass through
// here.
#include <functional>
#include <memory>

#include "app/options.h"
#include "pc/backend.h"
#include "pc/machine.h"
#include "probe/show_probe.h"
#include "seek/show_seeker.h"
#include "shell/intro.h"

namespace orb {

struct ShowPasses {
  IntroSettings settings;       // each pass's; its seeker and outcome are set here
  Input* seek_input = nullptr;  // the keys that seek, live
  // Told each pass's seeker before its show (a driver follows it).
  std::function<void(ShowSeeker&)> begins = [](ShowSeeker&) {};
  // Whether the user left the show: then no pass follows.
  std::function<bool()> left = [] { return false; };
  // Answers the next pass's title page with this key.
  std::function<void(HostKey)> answer = [](HostKey) {};
};

// Runs the show as often as `o` asks (or until it ends otherwise) and
// returns the last pass's exit status. The last pass's seeker stays in
// `seeker`, for what it kept.
int run_show_passes(const Options& o, Machine& machine, ShowProbe& probe, ShowPasses passes,
                    std::unique_ptr<ShowSeeker>& seeker);

}  // namespace orb
