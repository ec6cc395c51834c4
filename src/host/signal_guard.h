#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) as a request
// to leave: while a guard lives, the signal only sets a flag that the
// program polls, so the show ends through its normal shutdown and outputs
// are finished or cleaned up. A second signal ends the program the usual
// way, should it hang. A closed pipe on stdout is ignored while a guard
// lives.
#include <cstdint>

#include "pc/backend.h"
#include "probe/show_probe.h"

namespace orb {

class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // A signal came since the first guard was made, and a guard still
  // lives (safe from any thread).
  static bool signalled();
  // Which signal that was, or 0.
  static int signal_number();
};

// For tests of the above: raises a signal in this process at a chosen
// moment, as Ctrl+C or `kill` from outside would, only at a moment a test
// can name: the title page waiting for its key, or the first refresh whose
// frame clock is at least `clock`.
class SignalAtMoment final : public RefreshObserver {
 public:
  SignalAtMoment(const ShowProbe& probe, bool at_title, std::uint32_t clock, int signal)
      : probe_(probe), at_title_(at_title), clock_(clock), signal_(signal) {}

  void refresh_finished(const RefreshInfo&, const Picture*) override {
    const ShowFacts show = probe_.now();
    if (!at_title_ && show.clock_running && show.frame_clock >= clock_) raise_once();
  }
  bool wants_key_wait_picture() override { return at_title_ && !raised_; }
  void key_wait_started(const Picture&) override {
    if (at_title_) raise_once();
  }

 private:
  void raise_once();  // each system raises it its own way

  const ShowProbe& probe_;
  bool at_title_;
  std::uint32_t clock_;
  int signal_;
  bool raised_ = false;
};

}  // namespace orb
