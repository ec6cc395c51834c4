#pragma once
// --test-keys: keys pressed in the window at chosen moments, through the
// window's own event queue, so that a test drives the show as a user does.
// Each key waits for its predecessor (the first for the show's first
// refresh), then for a number of refreshes shown or of milliseconds.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/live_backend.h"
#include "pc/backend.h"
#include "probe/show_probe.h"

namespace orb {

struct ScriptedKey {
  int wait = 0;
  bool milliseconds = false;  // else refreshes shown
  std::string key;            // an SDL key name
};

// "30=PageDown,500ms=Space,..."; nothing (and `error`) when it is not one.
std::optional<std::vector<ScriptedKey>> parse_scripted_keys(const std::string& text, std::string& error);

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
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orb
