#include "maths/sine_table.h"

namespace orb {

const std::array<std::int32_t, 257> SineQuarterWave = {
#include "maths/sine_quarter.inc"
};

void build_sine_table(SineTable& table) {
  auto& t = table.entries;
  for (int i = 0; i <= 256; ++i) t[i] = SineQuarterWave[i];
  // Mirror the quarter wave into the other three; each i reads T[i] before
  // its writes, and at i = 0 and 256 the writes meet with equal values.
  for (int i = 0; i <= 256; ++i) {
    std::int32_t v = t[i];
    t[512 - i] = v;
    t[512 + i] = -v;
    t[1024 - i] = -v;
  }
  for (int j = 0; j < 256; ++j) t[1024 + j] = t[j];
}

}  // namespace orb
