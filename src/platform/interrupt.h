#pragma once
// Ctrl+C (SIGINT) and SIGTERM as a request to leave: while a guard lives,
// the signal only sets a flag that the program polls, so the show ends
// through its normal shutdown and outputs are finished or cleaned up. A
// second signal ends the program the usual way, should it hang.
namespace orb {

class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // A signal came since the first guard was made, and a guard still
  // lives (safe from any thread).
  static bool interrupted();
};

}  // namespace orb
