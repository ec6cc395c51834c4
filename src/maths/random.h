#pragma once
// The show's pseudo-random generator and integer square roots. The exact
// sequence matters: the start-up data of several scenes is drawn from it.
#include <cstdint>

namespace orb {

struct RandomState {
  std::uint16_t value = 0;
};

void seed_random(RandomState& state, std::uint16_t value);
// A value in lo..hi (signed bounds, lo <= hi); span 65,536 is not allowed.
std::int16_t random_range(RandomState& state, std::int16_t lo, std::int16_t hi);

// Newton's iteration run a fixed number of times; it can end on either of
// two neighbours, so the result is not always the floor of the root.
std::uint32_t isqrt(std::uint32_t n, std::uint32_t iterations);
std::uint32_t isqrt64(std::uint64_t n, std::uint32_t iterations);

}  // namespace orb
