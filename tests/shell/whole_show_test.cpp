// The whole show, end to end, through the program as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orb {
namespace {

struct Refresh {
  long long number, time_us;
  unsigned frame_clock;
  int scene, width, height;
  std::string hash;
};

std::vector<Refresh> run_and_log(const std::string& choice) {
  // The process id and the choice in the name keep simultaneous runs and the two runs of this test
  // from writing to the same file.
  const std::string log = ::testing::TempDir() + "orb_whole_" + std::to_string(getpid()) + "_" + choice + ".csv";
  const std::string command =
      std::string(ORB_BINARY) + " --headless --choice " + choice + " --frame-log " + log + " >/dev/null";
  // A failed run is reported here without stopping. If it left no log, the result is empty, which
  // the caller has to check before using any row.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(log);
  std::vector<Refresh> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::stringstream s(line);
    Refresh r;
    char comma;
    unsigned start;
    // The start address is read only to get past its column. The hash takes everything up to the
    // next white space, so it has to be read last.
    s >> r.number >> comma >> r.time_us >> comma >> r.frame_clock >> comma >> r.scene >> comma >> start >>
        comma >> r.width >> comma >> r.height >> comma >> r.hash;
    rows.push_back(r);
  }
  std::remove(log.c_str());
  return rows;
}

TEST(WholeShow, ScenesFollowEachOtherAtTheirEndTimesAndMusicDoesNotChangeThePictures) {
  const std::vector<Refresh> silent = run_and_log("0");
  ASSERT_FALSE(silent.empty());

  // Each scene in order; scenes 1..9 hand over at their end times.
  std::map<int, std::pair<unsigned, unsigned>> clocks;  // scene -> first, last frame clock
  std::map<int, int> refreshes;
  int previous = 0;
  for (const Refresh& r : silent) {
    ASSERT_GE(r.scene, previous) << "refresh " << r.number;
    previous = r.scene;
    // Only a scene's first row inserts an entry. Later rows leave the first clock alone and move
    // just the last one.
    auto [it, fresh] = clocks.try_emplace(r.scene, r.frame_clock, r.frame_clock);
    it->second.second = r.frame_clock;
    ++refreshes[r.scene];
  }
  ASSERT_EQ(clocks.size(), 12u) << "the title, then scenes 1 to 11";
  const unsigned ends[] = {1986, 2434, 3442, 4786, 5698, 6594, 7490, 8939, 9947};
  for (int scene = 2; scene <= 10; ++scene) {
    // ends[0] belongs to scene 1, so scene 2 looks there and must begin at a clock from 1986 to
    // 1988.
    const unsigned end_before = ends[scene - 2];
    EXPECT_GE(clocks[scene].first, end_before) << "scene " << scene << " starts after its predecessor ended";
    EXPECT_LE(clocks[scene].first, end_before + 2) << "scene " << scene;
  }
  EXPECT_EQ(refreshes[10], 6049) << "the end text lasts 6,049 frames";
  EXPECT_NEAR(refreshes[11], 727, 2) << "about 10.4 s of the final scene";
  // Scene numbers never fall, so the title's rows all come first and their count is the index of
  // the first row of scene 1.
  EXPECT_EQ(silent[refreshes[0]].width, 320);
  EXPECT_EQ(silent.back().scene, 11);

  // The show has the same timing, and so the same pictures, with music.
  const std::vector<Refresh> with_music = run_and_log("1");
  // The loop below indexes both runs together, so equal lengths must be certain before it starts.
  ASSERT_EQ(with_music.size(), silent.size());
  for (std::size_t i = 0; i < silent.size(); ++i) {
    ASSERT_EQ(with_music[i].hash, silent[i].hash) << "refresh " << i;
    ASSERT_EQ(with_music[i].frame_clock, silent[i].frame_clock) << "refresh " << i;
  }
}

}  // namespace
}  // namespace orb
