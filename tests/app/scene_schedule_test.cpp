/*
 * Checks the clock times at which scenes start and end, first for the whole show and then for a
 * part of it, whose scenes must keep the times they have in the whole.
 */
#include "app/scene_schedule.h"

#include <gtest/gtest.h>

namespace orb {
namespace {

TEST(SceneSchedule, TheWholeShowInOrderWithoutGaps) {
  const std::vector<ScheduledScene> all = scene_schedule(1, 11);
  ASSERT_EQ(all.size(), 11u);
  const std::uint32_t ends[] = {1986, 2434, 3442, 4786, 5698, 6594, 7490, 8939, 9947};
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].number, int(i) + 1);
    EXPECT_FALSE(all[i].name.empty());
    EXPECT_EQ(all[i].start_clock, start) << "scene " << i + 1;
    if (i < 9) {
      EXPECT_EQ(all[i].end_clock, ends[i]) << "scene " << i + 1;
    }
    // Each end becomes the next expected start, so a gap or an overlap fails at the scene after
    // it.
    start = all[i].end_clock;
  }
  // 6,049 and about 727 refreshes at 70.086 Hz, on a clock of 70.003 Hz.
  EXPECT_NEAR(all[9].end_clock - all[9].start_clock, 6049 * 70.0027 / 70.0863, 1.0);
  // 727 refreshes make about 726.1 ticks of the slightly slower clock; scene 10's 6,049 make about
  // 6,041.8.
  EXPECT_NEAR(all[10].end_clock - all[10].start_clock, 727 * 70.0027 / 70.0863, 1.0);
  EXPECT_EQ(all[3].name, "plasma");
  EXPECT_EQ(all[10].name, "home computer");
}

TEST(SceneSchedule, ARangeKeepsItsScenesTimes) {
  const std::vector<ScheduledScene> all = scene_schedule(1, 11);
  const std::vector<ScheduledScene> range = scene_schedule(4, 6);
  ASSERT_EQ(range.size(), 3u);
  for (std::size_t i = 0; i < range.size(); ++i) {
    // Index 3 holds scene 4, the range's first.
    EXPECT_EQ(range[i].number, all[3 + i].number);
    EXPECT_EQ(range[i].start_clock, all[3 + i].start_clock);
    EXPECT_EQ(range[i].end_clock, all[3 + i].end_clock);
  }
  EXPECT_EQ(scene_schedule(11, 11).size(), 1u);
}

}  // namespace
}  // namespace orb
