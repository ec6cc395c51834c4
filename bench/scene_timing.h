#pragma once
// Where the host's time goes, scene by scene, in an offline run: the show
// code of each refresh (drawing, its port I/O, and the emulated events of
// its waits, which offline pass no host time of their own), and composing
// each refresh's picture when asked to.
#include <array>
#include <cstdint>

#include "platform/offline_backend.h"

namespace orb::bench {

struct SceneTimes {
  std::int64_t refreshes = 0;
  double show_seconds = 0;     // host time of the show code in its refreshes
  std::int64_t composed = 0;   // refreshes whose picture was composed
  double compose_seconds = 0;
};

class TimingBackend : public OfflineBackend {
 public:
  // With `compose`, every refresh's picture is composed (and thrown away).
  explicit TimingBackend(bool compose) : compose_(compose) {}

  bool wants_picture(const RefreshInfo&) override;
  void refresh_finished(const RefreshInfo& info, const Picture* picture) override;

  // Scene 0 is the title page and what comes before the show.
  const std::array<SceneTimes, 12>& scenes() const { return scenes_; }

 private:
  bool compose_;
  double refresh_started_ = 0;  // when the previous refresh was handed out
  double compose_started_ = 0;
  std::array<SceneTimes, 12> scenes_{};
};

}  // namespace orb::bench
