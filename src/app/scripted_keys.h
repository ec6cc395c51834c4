#pragma once
// --test-keys: keys pressed in the window at chosen moments, through the
// window's own event queue, so that a test drives the show as a user does.
// Each key waits for its predecessor (the first for the show's first
// refresh), then for a number of refreshes shown or of milliseconds. Each
// seek's latency, from the key to its first refresh, goes to stderr.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/options.h"
#include "host/live_backend.h"
#include "pc/backend.h"
#include "probe/show_probe.h"

namespace orb {

// Whether SDL knows a key by this name ("Space", "PageDown").
bool known_key_name(const std::string& name);

class ScriptedKeys final : public RefreshObserver {
 public:
  ScriptedKeys(std::vector<ScriptedKey> keys, const ShowProbe& probe, LiveBackend& backend);
  ~ScriptedKeys() override;

  void refresh_finished(const RefreshInfo&, const Picture*) override;

 private:
  void run();

  std::vector<ScriptedKey> keys_;
  const ShowProbe& probe_;
  LiveBackend& backend_;
  std::atomic<std::int64_t> shown_{0};  // refreshes with the show's clock running
  // The key last pressed, and when, for the latency of the seek it makes.
  std::atomic<std::int64_t> pressed_ns_{0};
  std::string pressed_key_;
  std::int64_t last_refresh_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orb
