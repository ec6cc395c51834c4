#include "capture/module_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "capture/pcm_sink.h"
#include "support/tiny_module.h"

namespace orb {
namespace {

// Two patterns with a different note on every row, so that a picture of
// the sound a row too late or too early differs: rows last 0.12 s (speed 6
// at 125 beats a minute).
std::vector<std::uint8_t> busy_module() {
  std::vector<testing::TinyNote> notes;
  for (int pattern = 0; pattern < 2; ++pattern)
    for (int row = 0; row < 64; ++row)
      notes.push_back({pattern, row, row % 8, 200 + 7 * (row + 64 * pattern)});
  return testing::make_tiny_module(2, notes);
}

std::vector<std::int16_t> next_frames(ModuleRenderer& m, std::size_t frames) {
  std::vector<std::int16_t> out(frames * kChannels);
  m.render(out.data(), frames, 64);
  return out;
}

// The song from time t on is the same whether played through from the
// start or reached by a seek and a skip to t: what a device does when it is
// heard again after the silent run-up to a later scene. (A seek starts the
// voices afresh, so the first tenth of a second after it differs a little.)
TEST(ModuleRenderer, ASeekLandsAtOrBeforeTheTimeAndSkippingOnSoundsAsPlayingThrough) {
  const auto bytes = busy_module();
  constexpr double kRowSeconds = 0.12;
  constexpr std::size_t kSettle = 9600;  // 0.2 s
  constexpr std::size_t kHeard = 4800;   // 0.1 s
  // Row starts, just after one, mid-row, just before the next, in the
  // second pattern.
  for (const std::int64_t frame : {0, 5760, 5808, 8400, 11'500, 400'000}) {
    const double t = double(frame) / kSampleRate;
    auto through = ModuleRenderer::open(bytes, {});
    ASSERT_TRUE(through);
    through->skip(std::size_t(frame) + kSettle);
    const std::vector<std::int16_t> expected = next_frames(*through, kHeard);

    auto jumped = ModuleRenderer::open(bytes, {});
    const double landed = jumped->seek(t);
    EXPECT_LE(landed, t + 1e-9) << "at " << t << " s";
    EXPECT_GT(landed, t - kRowSeconds - 1e-6) << "at " << t << " s: the row that holds the time";
    const std::int64_t after_landing = std::max<std::int64_t>(0, frame - std::llround(landed * kSampleRate));
    jumped->skip(std::size_t(after_landing) + kSettle);
    const std::vector<std::int16_t> heard = next_frames(*jumped, kHeard);
    int worst = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) worst = std::max(worst, std::abs(heard[i] - expected[i]));
    EXPECT_EQ(worst, 0) << "at " << t << " s";
  }
}

}  // namespace
}  // namespace orb
