#pragma once
// When each refresh of a live run reached the screen, for the frame log:
// the window reports, on its own thread and a little after the show has
// moved on, and the log asks in refresh order.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "pc/timing.h"

namespace orb {

class PresentationRecord {
 public:
  // Whether a window reports here (a live run with a display).
  void set_active(bool active) { active_ = active; }
  bool active() const { return active_; }

  // Refresh `refresh` reached the screen at `at` on the show's time line,
  // or (without a time) was never shown.
  void presented(std::int64_t refresh, std::optional<timing::Nanos> at);

  struct Outcome {
    bool known = false;
    std::optional<timing::Nanos> at;  // empty: never shown
  };
  // What became of a refresh; once known, it is forgotten here.
  Outcome take(std::int64_t refresh);

 private:
  bool active_ = false;
  std::mutex mutex_;
  std::map<std::int64_t, std::optional<timing::Nanos>> outcomes_;
};

}  // namespace orb
