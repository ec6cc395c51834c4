// How long composing one refresh takes in each kind of mode: the live window
// and every capture output pay it once per refresh (70 times a second).
#include <benchmark/benchmark.h>

#include "display/modes.h"
#include "platform/machine.h"
#include "platform/offline_backend.h"

namespace orb {
namespace {

void fill_memory(Machine& m) {
  for (int i = 0; i < 65536; ++i) {
    m.out8(0x3C4, 2);
    m.out8(0x3C5, std::uint8_t(1 << (i & 3)));
    m.vga().write(std::uint16_t(i), std::uint8_t(i * 7));
  }
}

void BM_ComposePicture(benchmark::State& state) {
  OfflineBackend backend;
  MachineConfig quiet;
  quiet.echo_print_to_stdout = false;
  Machine m(backend, quiet);
  switch (state.range(0)) {
    case 0: set_unchained_256(m); break;
    case 1: set_planar16_200(m); break;
    case 2: set_planar16_350(m); break;
    default: m.bios_set_mode(3); m.dos_print("The quick brown fox$"); break;
  }
  if (state.range(0) < 3) fill_memory(m);
  for (auto _ : state) benchmark::DoNotOptimize(m.snapshot());
}
BENCHMARK(BM_ComposePicture)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgNames({"mode"});

}  // namespace
}  // namespace orb
