#include "app/show_passes.h"

#include <optional>
#include <string>

#include "shell/title_page.h"

namespace orb {

int run_show_passes(const Options& o, Machine& machine, ShowProbe& probe, ShowPasses passes,
                    std::unique_ptr<ShowSeeker>& seeker) {
  for (int pass = 1;; ++pass) {
    auto next = std::make_unique<ShowSeeker>(machine, probe, passes.seek_input);
    if (const std::optional<SeekTarget> start = planned_start(o)) next->start_at(*start);
    passes.settings.seeker = next.get();
    passes.begins(*next);
    seeker = std::move(next);  // after whatever followed the last one has moved on
    IntroOutcome outcome;
    passes.settings.outcome = &outcome;
    const int status = run_intro(machine, passes.settings);
    if (pass == o.passes || !outcome.show_completed || !outcome.title_choice || passes.left()) return status;
    passes.answer(*title_page_key(std::to_string(*outcome.title_choice)));
    probe.set_scene(0);  // before the next show
    wait_for_next_run(machine);
  }
}

}  // namespace orb
