#include "host/present_pacer.h"

#include <algorithm>

namespace orb {

namespace {

// Floor division for times before the phase too.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

void PresentPacer::set_monitor(Nanos period, Nanos refresh_time) {
  period_ = std::max<Nanos>(period, 1'000'000);
  phase_ = refresh_time;
}

PresentPacer::Nanos PresentPacer::monitor_refresh_from(Nanos t) const {
  return phase_ - floor_div(phase_ - t, period_) * period_;
}

PresentPacer::Nanos PresentPacer::target(Nanos due) const {
  if (mode_ == PresentMode::exact) return due;
  // Due plus the lead, rounded to the nearest monitor refresh: the lead is
  // half a period (so the rounding never goes back before `due`) and the
  // margin for drawing.
  const Nanos wanted = due + period_ / 2 + kDrawMargin;
  return phase_ + floor_div(wanted - phase_ + period_ / 2, period_) * period_;
}

PresentPacer::Nanos PresentPacer::next_draw() const {
  if (waiting_.empty()) return 0;
  if (mode_ == PresentMode::exact) return waiting_.front();
  return target(waiting_.front()) - kDrawMargin;
}

PresentPacer::Presentation PresentPacer::take(Nanos now) {
  Presentation p;
  if (waiting_.empty()) return p;
  if (mode_ == PresentMode::exact) {
    // Late, the newest one that is due goes up at once.
    p.at = now;
    while (p.count < waiting_.size() && waiting_[p.count] <= now) ++p.count;
    p.count = std::max<std::size_t>(p.count, 1);
  } else {
    // The front's monitor refresh, or the next one a late window can still
    // reach; every refresh that belongs there or earlier goes with it.
    p.at = std::max(target(waiting_.front()), monitor_refresh_from(now));
    while (p.count < waiting_.size() && target(waiting_[p.count]) <= p.at) ++p.count;
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + std::ptrdiff_t(p.count));
  return p;
}

}  // namespace orb
