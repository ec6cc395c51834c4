#include "host/cycle_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace orb {
namespace {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Asked over and over about moments a millisecond apart, as the machine
// asks about its next retrace, it never says "before" once the moment has
// come on the clock; nor after a jump of the time line, once told (the leap
// comes after the 200 ms in which the counter's rate is measured, so that
// the answers come from the counter by then).
TEST(CycleDeadline, NeverSaysBeforeOnceTheMomentHasCome) {
  std::atomic<std::int64_t> jump{0};
  auto clock = [&] { return steady_ns() + jump.load(); };
  CycleDeadline deadline(clock);
  const std::int64_t start = clock();
  std::int64_t late = 0, asked = 0, answered_before = 0;
  bool jumped = false;
  for (std::int64_t t = start + 1'000'000; clock() < start + 500'000'000; ++asked) {
    if (clock() >= t) t += 1'000'000;
    const std::int64_t ahead_of_call = clock();
    const bool before = deadline.before(t);
    answered_before += before;
    if (before && ahead_of_call >= t) ++late;
    if (before && !jumped && clock() >= start + 300'000'000) {
      // The time line leaps 50 ms ahead, past the moment just asked about.
      jumped = true;
      jump = 50'000'000;
      deadline.forget();
      EXPECT_FALSE(deadline.before(t));
    }
  }
  EXPECT_EQ(late, 0);
  EXPECT_GT(answered_before, asked / 2);
}

}  // namespace
}  // namespace orb
