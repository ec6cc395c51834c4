#include "pc/timing.h"

namespace orb::timing {

namespace {

// The status bits change only at these dots of a refresh: start and end of
// the retrace pulse, of each active line and of its display period.
bool bit_at(std::int64_t in_refresh, std::uint8_t bit) {
  int line = int(in_refresh / kDotsPerLine);
  int x = int(in_refresh % kDotsPerLine);
  if (bit == kStatusVerticalRetrace) return line < kRetraceLines;
  bool active_line = line >= kFirstActiveLine && line < kFirstActiveLine + kActiveLines;
  return !active_line || x >= kActiveDotsPerLine;
}

// Next dot after `dot` (within the refresh or the start of the next) at which
// the given bit may change.
std::int64_t next_edge(std::int64_t in_refresh, std::uint8_t bit) {
  int line = int(in_refresh / kDotsPerLine);
  int x = int(in_refresh % kDotsPerLine);
  if (bit == kStatusVerticalRetrace)
    return line < kRetraceLines ? std::int64_t(kRetraceLines) * kDotsPerLine : kDotsPerRefresh;
  if (line < kFirstActiveLine) return std::int64_t(kFirstActiveLine) * kDotsPerLine;
  if (line >= kFirstActiveLine + kActiveLines) return kDotsPerRefresh;
  std::int64_t line_start = std::int64_t(line) * kDotsPerLine;
  return x < kActiveDotsPerLine ? line_start + kActiveDotsPerLine : line_start + kDotsPerLine;
}

}  // namespace

Nanos next_status_change(Nanos t, std::uint8_t bit, bool set) {
  std::int64_t dot = dot_at(t);
  for (;;) {
    std::int64_t base = dot - dot % kDotsPerRefresh;
    std::int64_t in_refresh = dot - base;
    if (bit_at(in_refresh, bit) == set) {
      Nanos when = dot_time(dot);
      return when < t ? t : when;
    }
    dot = base + next_edge(in_refresh, bit);
  }
}

}  // namespace orb::timing
