#pragma once
// When each emulated refresh reaches the screen.
//
// The show refreshes at 70.086 Hz; most monitors do not. `nearest` shows
// each refresh at the monitor refresh nearest the moment it is due (its
// time plus a fixed lead, so that the picture exists and is drawn by
// then): on a 60 Hz monitor two refreshes now and then fall to the same
// monitor refresh and the earlier is never shown, one in seven, spread
// evenly as the two clocks drift past each other; at 75 Hz and above none
// is lost, and some stay up for two monitor refreshes. `exact` shows each
// refresh the moment it is due, for monitors with a variable refresh rate
// or a mode at 70 Hz (a fixed-rate monitor then tears).
//
// No clock of its own: the window tells it the monitor's period and the
// time of one monitor refresh, and asks it at given moments. Times are
// steady-clock nanoseconds.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace orb {

enum class PresentMode { nearest, exact };

class PresentPacer {
 public:
  using Nanos = std::int64_t;
  // The time a picture takes to be drawn and handed to the display, which
  // the lead leaves room for.
  static constexpr Nanos kDrawMargin = 3'000'000;

  explicit PresentPacer(PresentMode mode) : mode_(mode) {}

  PresentMode mode() const { return mode_; }
  // The monitor refreshes every `period`, one of them at `refresh_time`.
  void set_monitor(Nanos period, Nanos refresh_time);
  Nanos monitor_period() const { return period_; }

  // A refresh finished; it is due at `due`.
  void add(Nanos due) { waiting_.push_back(due); }
  // A window that fell behind lets the oldest go unseen.
  void drop_oldest() { waiting_.pop_front(); }
  void clear() { waiting_.clear(); }
  bool empty() const { return waiting_.empty(); }
  std::size_t waiting() const { return waiting_.size(); }

  // When the window should start drawing the oldest waiting refresh.
  Nanos next_draw() const;

  // Called at `now`, no earlier than next_draw(): `count` waiting refreshes
  // leave the queue, the last of them is shown (the ones before it are
  // skipped), and it should reach the screen at `at`.
  struct Presentation {
    std::size_t count = 0;
    Nanos at = 0;
  };
  Presentation take(Nanos now);

  // Where the refresh due at `due` belongs on screen.
  Nanos target(Nanos due) const;

 private:
  // The first monitor refresh at or after t.
  Nanos monitor_refresh_from(Nanos t) const;

  PresentMode mode_;
  Nanos period_ = 16'666'667;
  Nanos phase_ = 0;  // some monitor refresh
  std::deque<Nanos> waiting_;
};

}  // namespace orb
