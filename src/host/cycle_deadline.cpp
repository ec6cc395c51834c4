#include "host/cycle_deadline.h"

#include <fstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define ORB_HAVE_CYCLE_COUNTER 1
#endif

namespace orb {

namespace {

std::uint64_t cycles() {
#ifdef ORB_HAVE_CYCLE_COUNTER
  return __rdtsc();
#else
  return 0;
#endif
}

// The kernel keeps time by the counter only where it is invariant and
// synchronised across cores.
bool kernel_keeps_time_by_cycles() {
#ifdef ORB_HAVE_CYCLE_COUNTER
  std::ifstream in("/sys/devices/system/clocksource/clocksource0/current_clocksource");
  std::string source;
  return std::getline(in, source) && source == "tsc";
#else
  return false;
#endif
}

// The rate is measured over at least this long before it is used.
constexpr CycleDeadline::Nanos kCalibration = 200'000'000;

}  // namespace

CycleDeadline::CycleDeadline(std::function<Nanos()> clock)
    : clock_(std::move(clock)), usable_(kernel_keeps_time_by_cycles()) {
  if (!usable_) return;
  first_cycles_ = cycles();
  first_ns_ = clock_();
}

bool CycleDeadline::before(Nanos t) {
  if (t == deadline_for_ && cycles() < deadline_cycles_) return true;
  const std::uint64_t c = cycles();
  const Nanos now = clock_();
  if (!usable_ || now >= t) return now < t;
  if (now - first_ns_ >= kCalibration)
    cycles_per_ns_ = double(c - first_cycles_) / double(now - first_ns_) * 0.999;
  if (cycles_per_ns_ > 0) {
    deadline_for_ = t;
    deadline_cycles_ = c + std::uint64_t(double(t - now) * cycles_per_ns_);
  }
  return true;
}

}  // namespace orb
