// How long framing one refresh for the video (or a window without a
// graphics card) takes on the CPU, at the video's and a window's size.
#include <benchmark/benchmark.h>

#include "display/modes.h"
#include "pc/machine.h"
#include "capture/offline_backend.h"
#include "capture/presentation.h"

namespace orb {
namespace {

void BM_PresentFrame(benchmark::State& state) {
  OfflineBackend backend;
  Machine m(backend);
  set_unchained_256(m);
  for (int i = 0; i < 65536; ++i) m.vga().write(std::uint16_t(i), std::uint8_t(i * 13));
  const Picture picture = m.snapshot();
  RgbImage out;
  for (auto _ : state) {
    present_frame(picture, int(state.range(0)), int(state.range(1)), out);
    benchmark::DoNotOptimize(out.pixels.data());
  }
}
BENCHMARK(BM_PresentFrame)->Args({1440, 1080})->Args({1047, 785})->ArgNames({"w", "h"});

}  // namespace
}  // namespace orb
