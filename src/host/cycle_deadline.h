#pragma once
// "Is it still before t?" for the show's thread, asked on every VGA port
// access (thousands a refresh), answered from the processor's cycle
// counter in a few nanoseconds where the steady clock would take a system
// clock read each time. The answer is never yes late: the deadline in
// cycles is worked out from a fresh clock reading, with the counter's rate
// taken a thousandth slow, so near t it says "ask the clock".
//
// Only where the kernel itself keeps time by that counter (so it runs at a
// constant rate on every core); elsewhere every question goes to the clock.
// Not thread-safe: one thread asks.
#include <cstdint>
#include <functional>

namespace orb {

class CycleDeadline {
 public:
  using Nanos = std::int64_t;
  // `clock` reads the time line in nanoseconds.
  explicit CycleDeadline(std::function<Nanos()> clock);

  bool before(Nanos t);
  // The time line jumped (a wait skipped, fast-forward ended).
  void forget() { deadline_for_ = -1; }

 private:
  std::function<Nanos()> clock_;
  bool usable_ = false;
  // The first reading and the latest, for the counter's rate.
  std::uint64_t first_cycles_ = 0;
  Nanos first_ns_ = 0;
  double cycles_per_ns_ = 0;  // 0 until measured over long enough
  Nanos deadline_for_ = -1;
  std::uint64_t deadline_cycles_ = 0;
};

}  // namespace orb
