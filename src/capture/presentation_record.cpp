#include "capture/presentation_record.h"

namespace orb {

void PresentationRecord::presented(std::int64_t refresh, std::optional<timing::Nanos> at) {
  std::lock_guard lock(mutex_);
  outcomes_[refresh] = at;
}

PresentationRecord::Outcome PresentationRecord::take(std::int64_t refresh) {
  std::lock_guard lock(mutex_);
  const auto it = outcomes_.find(refresh);
  if (it == outcomes_.end()) return {};
  Outcome o{true, it->second};
  outcomes_.erase(it);
  return o;
}

}  // namespace orb
