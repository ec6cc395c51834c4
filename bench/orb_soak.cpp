// The whole show offline, many times in one process, each on a fresh
// machine: the resident memory after each run shows whether anything
// outlives a run (it should level off after the first run and stay there).
#include <cstdio>
#include <cstdlib>

#include "show_run.h"

int main(int argc, char** argv) {
  using namespace orb::bench;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  if (runs < 2) {
    std::fprintf(stderr, "usage: orb_soak [RUNS >= 2]\n");
    return 2;
  }
  long after_second = 0, last = 0;  // the first run also warms up the allocator's pools
  for (int i = 1; i <= runs; ++i) {
    const double start = seconds_now();
    const int status = run_whole_show({'1', nullptr, {}});
    last = resident_kib();
    if (i == 2) after_second = last;
    std::printf("run %2d status %d seconds %.3f rss_kib %ld\n", i, status, seconds_now() - start, last);
    std::fflush(stdout);
    if (status != 0) return 1;
  }
  std::printf("growth_from_run_2_kib %ld peak_rss_kib %ld\n", last - after_second, peak_resident_kib());
  return 0;
}
