#include "capture/offline_backend.h"

#include <algorithm>

namespace orb {

void OfflineBackend::press_at(timing::Nanos t, HostKey key) {
  auto later = [](const auto& a, const auto& b) { return a.first < b.first; };
  auto entry = std::make_pair(t, key);
  timed_keys_.insert(std::upper_bound(timed_keys_.begin(), timed_keys_.end(), entry, later), entry);
}

std::optional<std::pair<timing::Nanos, HostKey>> OfflineBackend::next_key(timing::Nanos until) {
  if (timed_keys_.empty() || timed_keys_.front().first > until) return std::nullopt;
  auto key = timed_keys_.front();
  timed_keys_.pop_front();
  return key;
}

std::optional<HostKey> OfflineBackend::key_when_idle() {
  if (idle_keys_.empty()) return std::nullopt;
  HostKey key = idle_keys_.front();
  idle_keys_.pop_front();
  return key;
}

}  // namespace orb
