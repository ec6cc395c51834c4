#include "maths/random.h"

namespace orb {

void seed_random(RandomState& state, std::uint16_t value) { state.value = value; }

std::int16_t random_range(RandomState& state, std::int16_t lo, std::int16_t hi) {
  const std::uint16_t u = std::uint16_t(state.value + 0xDDD7);
  const std::uint32_t product = std::uint32_t(u) * 0x350Bu;
  state.value = std::uint16_t(product);
  const std::uint16_t span = std::uint16_t(hi - lo + 1);
  // The remainder is of the whole product, not of the new state.
  return std::int16_t(std::uint16_t(lo + product % span));
}

std::uint32_t isqrt(std::uint32_t n, std::uint32_t iterations) {
  if (n == 0) return 0;
  std::uint32_t x = n;
  for (std::uint32_t i = 0; i < iterations; ++i) {
    x = n / x + x;
    x /= 2;
  }
  return x;
}

std::uint32_t isqrt64(std::uint64_t n, std::uint32_t iterations) {
  if (n == 0) return 0;
  unsigned shift = 0;
  while (n >= (std::uint64_t(1) << 32)) {
    n /= 4;
    ++shift;
  }
  return std::uint32_t(std::uint64_t(isqrt(std::uint32_t(n), iterations)) << shift);
}

}  // namespace orb
