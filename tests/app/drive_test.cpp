// Driving the live show with its keys, end to end: a window under a
// display (Xvfb), keys through the window's own event path (a scripted key
// source), and once real key events from the X server. Each seek must land
// on the refreshes the whole run shows there, with the whole run's sound
// from there on; a pause must stop time and sound; Esc still ends the show.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/frame_log.h"

namespace orb {
namespace {

using test::Refresh;
constexpr int kSampleRate = 48'000;

using ShowRun = test::ProgramRun;

ShowRun run_orb(const std::string& name, const std::string& args, const std::string& env = "") {
  return test::run_program(::testing::TempDir() + "orb_drive_" + std::to_string(getpid()) + "_" + name, env, args,
                           true);
}

const ShowRun& whole_run() {
  static const ShowRun run = run_orb("whole", "--headless --choice 1");
  return run;
}

// The stretches of a live log between seeks: a seek's first refresh does
// not follow the refresh before it.
std::vector<std::vector<Refresh>> segments(const std::vector<Refresh>& log) {
  std::vector<std::vector<Refresh>> parts;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (i == 0 || log[i].number != log[i - 1].number + 1) parts.emplace_back();
    parts.back().push_back(log[i]);
  }
  return parts;
}

// Where in the whole run a refresh of a live run lies: the one of the same
// scene and frame clock.
std::ptrdiff_t whole_index(const std::vector<Refresh>& whole, const Refresh& r) {
  for (std::size_t j = 0; j < whole.size(); ++j)
    if (whole[j].scene == r.scene && whole[j].frame_clock == r.frame_clock) return std::ptrdiff_t(j);
  return -1;
}

// Two stereo frames that differ by at most one step in each sample:
// libopenmpt rounds a sample one step apart now and then depending on where
// the reads that render it are cut, which a live run's waits decide.
bool same_sound(std::uint32_t a, std::uint32_t b) {
  const auto near = [](std::uint16_t x, std::uint16_t y) { return std::abs(std::int16_t(x) - std::int16_t(y)) <= 1; };
  return near(std::uint16_t(a), std::uint16_t(b)) && near(std::uint16_t(a >> 16), std::uint16_t(b >> 16));
}

bool same_sound(const std::uint32_t* a, const std::uint32_t* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!same_sound(a[i], b[i])) return false;
  return true;
}

std::size_t find_block(const std::vector<std::uint32_t>& in, std::size_t from, const std::uint32_t* block,
                       std::size_t n) {
  for (std::size_t at = from; at + n <= in.size(); ++at)
    if (same_sound(in[at], block[0]) && same_sound(in.data() + at, block, n)) return at;
  return std::string::npos;
}

std::string describe(const Refresh& r) {
  std::ostringstream out;
  out << r;
  return out.str();
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

TEST(DriveKeys, SeeksLandOnTheWholeRunsRefreshesAndSoundAPauseStopsTimeAndEscEnds) {
  if (!have_display()) GTEST_SKIP() << "no display";
  // From scene 2 (its run-up starts the show's timer on emulated time, as
  // a whole run does, not a few microseconds after the retrace as a live
  // start does), into every later scene from the one before (the first
  // visit: run ahead from the scene's start), back to the first, 5 s on, on
  // again, back, to the previous scene; a pause of 600 ms; Esc.
  std::string keys = "40=PageDown";
  for (int scene = 4; scene <= 11; ++scene) keys += ",40=PageDown";
  keys += ",40=Home,40=Right,40=Right,40=Left,40=PageUp,40=Space,600ms=Space,40=PageDown,40=Escape";
  const ShowRun live = run_orb("keys", "--choice 1 --from-scene 2 --test-keys " + keys, "SDL_AUDIODRIVER=dummy");
  const ShowRun& whole = whole_run();
  ASSERT_EQ(live.status, 0) << "Esc after seeks ends the show with status 0";
  ASSERT_FALSE(whole.log.empty());

  const std::vector<std::vector<Refresh>> parts = segments(live.log);
  ASSERT_EQ(parts.size(), 17u) << "the title page, the run-up's landing, then one stretch a seek";
  const std::vector<int> scene_of_part = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 1, 1, 1, 1, 2};
  std::size_t wav_cursor = 0;
  struct Heard {
    std::size_t wav;      // where the stretch's sound begins in the live WAV
    std::int64_t whole;   // the same moment in the whole run's
    std::int64_t length;  // the stretch's length in frames
  };
  std::vector<Heard> heard;
  constexpr std::size_t kBlock = kSampleRate / 20;
  for (std::size_t p = 1; p < parts.size(); ++p) {
    const std::vector<Refresh>& part = parts[p];
    const std::string what = "stretch " + std::to_string(p) + " from " + describe(part.front());
    EXPECT_EQ(part.front().scene, scene_of_part[p - 1]) << what;
    const std::ptrdiff_t j = whole_index(whole.log, part.front());
    ASSERT_GE(j, 0) << what << ": the whole run never shows this picture there";
    const bool scene_start = p <= 11 || p >= 15;
    if (scene_start) {
      EXPECT_TRUE(j == 0 || whole.log[std::size_t(j) - 1].scene != part.front().scene)
          << what << ": not the first refresh of its scene";
    }
    // The seek's first refresh is the whole run's at that frame clock: the
    // same picture (the bar is never in it).
    const Refresh& w = whole.log[std::size_t(j)];
    EXPECT_EQ(part.front().hash, w.hash) << what;
    EXPECT_EQ(part.front().start_address, w.start_address) << what;
    EXPECT_EQ(part.front().width, w.width) << what;
    // The sound heard from the end of the seek's first refresh on is the
    // whole run's from the same moment.
    const auto frames = [](long long us) { return us * kSampleRate / 1'000'000; };
    const std::int64_t in_whole = frames(w.time_us);
    std::size_t found = std::string::npos;
    std::int64_t at = 0;
    for (std::int64_t d = 0; d <= 1 && found == std::string::npos; ++d) {  // times rounded down to microseconds
      at = in_whole + d;
      // Searched for by its first sound: the song may begin with a rest
      // (and the final scene is silent: its silence is searched for).
      std::size_t rest = 0;
      while (std::size_t(at) + rest < whole.sound.size() && whole.sound[std::size_t(at) + rest] == 0) ++rest;
      if (rest >= std::size_t(kSampleRate)) rest = 0;  // a second and more: the final scene
      found = find_block(live.sound, wav_cursor + rest, whole.sound.data() + at + std::ptrdiff_t(rest), kBlock);
      if (found != std::string::npos) found -= rest;
    }
    ASSERT_NE(found, std::string::npos) << what << ": the whole run's sound from there is not heard";
    heard.push_back({found, at, frames(part.back().time_us - part.front().time_us)});
    wav_cursor = found + kBlock;
  }
  // And every sample of it through the stretch's last refresh, the pause
  // included: the sound stopped there and went on from the same sample,
  // without a gap.
  for (std::size_t k = 0; k < heard.size(); ++k) {
    // (less a millisecond: its times are rounded to microseconds, and a
    // seek is taken between two of the machine's events, not on a refresh)
    const auto length = std::size_t(heard[k].length - kSampleRate / 1000);
    ASSERT_LE(heard[k].wav + length, live.sound.size());
    ASSERT_LE(std::size_t(heard[k].whole) + length, whole.sound.size());
    std::size_t bad = 0;
    while (bad < length && same_sound(live.sound[heard[k].wav + bad], whole.sound[std::size_t(heard[k].whole) + bad]))
      ++bad;
    EXPECT_EQ(bad, length) << "the sound of stretch " << k + 1 << " is not the whole run's";
  }
  // The pause held time: the 600 ms would be 42 refreshes more.
  EXPECT_LT(parts[15].size(), 40u + 40u + 25u) << "stretch 15 went on while paused";
}

// A seek while paused shows the picture it lands on at once and stays
// paused there: to a scene's start (a picture one refresh on from the
// moment) and to a moment on the frame clock (the picture of that moment).
TEST(DriveKeys, ASeekWhilePausedShowsItsPictureAtOnceAndStaysPaused) {
  if (!have_display()) GTEST_SKIP() << "no display";
  const ShowRun live = run_orb("paused", "--choice 1 --from-scene 2 --to-scene 3 --test-keys "
                                         "40=Space,300ms=PageDown,300ms=Left,300ms=Space,40=Escape",
                               "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(live.status, 0);
  const std::string err = test::read_file(::testing::TempDir() + "orb_drive_" + std::to_string(getpid()) + "_paused.err");
  EXPECT_NE(err.find("test key PageDown: a seek"), std::string::npos) << err;
  EXPECT_NE(err.find("test key Left: a seek"), std::string::npos) << err;
  const std::vector<std::vector<Refresh>> parts = segments(live.log);
  ASSERT_EQ(parts.size(), 4u) << "the title page, scene 2, then two seeks";
  EXPECT_EQ(parts[2].front().scene, 3);
  EXPECT_EQ(parts[2].size(), 1u) << "paused on the scene's first picture";
  EXPECT_EQ(parts[3].front().scene, 2);
  const ShowRun& whole = whole_run();
  for (std::size_t p = 2; p < parts.size(); ++p) {
    const std::ptrdiff_t j = whole_index(whole.log, parts[p].front());
    ASSERT_GE(j, 0) << p;
    EXPECT_EQ(parts[p].front().hash, whole.log[std::size_t(j)].hash) << p;
  }
}

TEST(DriveKeys, RealKeyEventsFromTheDisplayPauseSeekAndEnd) {
  if (!have_display()) GTEST_SKIP() << "no display";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  // Sent by the X server to this run's window only (other tests' windows
  // share the display and its keyboard focus), once the show runs: a few
  // seconds after the title page is printed.
  const std::string base = ::testing::TempDir() + "orb_drive_" + std::to_string(getpid()) + "_xkeys";
  const std::string window =
      "w=; while [ -z \"$w\" ]; do sleep 0.2; for p in $(pgrep -f " + base +
      "); do w=$(xdotool search --pid $p 2>/dev/null | head -1); [ -n \"$w\" ] && break; done; done; ";
  const std::string send =
      "(until grep -q favourite " + base + ".out 2>/dev/null; do sleep 0.2; done; sleep 3; " + window +
      "for k in Next Next Home space; do xdotool key --window $w $k; sleep 0.7; done; "
      "sleep 1.5; xdotool keydown --window $w Escape; sleep 0.3; xdotool keyup --window $w Escape) &";
  ASSERT_EQ(std::system(send.c_str()), 0);
  const ShowRun live = test::run_program(base, "SDL_AUDIODRIVER=dummy", "--choice 0", false, base + ".out");
  std::remove((base + ".out").c_str());
  EXPECT_EQ(live.status, 0);
  const std::vector<std::vector<Refresh>> parts = segments(live.log);
  ASSERT_EQ(parts.size(), 4u) << "two seeks on, one back";
  EXPECT_EQ(parts[1].front().scene, 2);
  EXPECT_EQ(parts[2].front().scene, 3);
  EXPECT_EQ(parts[3].front().scene, 1);
  // Paused 2.2 s before Esc, which still ends the show: the last stretch
  // ends with its clock well short of the 2.9 s (about 200 ticks) it had.
  EXPECT_LT(parts[3].back().frame_clock, 120u);
}

// A tap of Esc shorter than a refresh (a key down and up in one X request,
// as a macro or a remote desktop sends it) in the first seconds of the
// show, several runs at different moments: each ends the show by itself.
TEST(DriveKeys, ATapOfEscShorterThanARefreshEndsTheShow) {
  if (!have_display()) GTEST_SKIP() << "no display";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  const std::string base = ::testing::TempDir() + "orb_drive_" + std::to_string(getpid()) + "_tap";
  const char* moments[] = {"0.5", "1.03", "1.57", "2.11"};  // seconds after the title page
  std::string script;
  for (std::size_t i = 0; i < std::size(moments); ++i) {
    const std::string run = base + std::to_string(i);
    script += "( SDL_AUDIODRIVER=dummy " + std::string(ORB_BINARY) + " --choice 0 >" + run +
              ".out 2>&1 & pid=$!; w=; until [ -n \"$w\" ]; do sleep 0.1; "
              "w=$(xdotool search --pid $pid 2>/dev/null | head -1); done; "
              "until grep -q favourite " +
              run + ".out; do sleep 0.05; done; sleep " + std::string(moments[i]) +
              "; xdotool keydown --window $w Escape keyup --window $w Escape; sleep 2.5; "
              "if kill -0 $pid 2>/dev/null; then echo missed >" +
              run + ".result; kill -TERM $pid; else echo ended >" + run + ".result; fi; wait $pid ) & ";
  }
  script += "wait";
  { std::ofstream(base + ".sh") << script << "\n"; }
  ASSERT_EQ(std::system(("bash " + base + ".sh").c_str()), 0);
  for (std::size_t i = 0; i < std::size(moments); ++i) {
    const std::string run = base + std::to_string(i);
    EXPECT_EQ(test::read_file(run + ".result"), "ended\n") << "a tap " << moments[i] << " s after the title page";
    for (const char* ext : {".out", ".result"}) std::remove((run + ext).c_str());
  }
  std::remove((base + ".sh").c_str());
}

// Right held down with the X server's own key repeat, Right and Page Down
// pressed 30 times in a row faster than a seek lands: the show moves on
// steadily, a landing after another, each 5 s or more past the one before,
// never one seek replaced by the next until nothing lands.
TEST(DriveKeys, AHeldOrHammeredSeekKeyKeepsLandingFurtherOn) {
  if (!have_display()) GTEST_SKIP() << "no display";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  const std::string base = ::testing::TempDir() + "orb_drive_" + std::to_string(getpid()) + "_held";
  // How many seeks land in the time the keys take depends on how fast the
  // show runs up to each; code built with the address checks runs several
  // times slower. The last seek is given time to land before Esc: a second,
  // times as much slower (the run-up to the last scene, kept nowhere yet,
  // took more than a second there).
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kSlower = 3;
#else
  constexpr std::size_t kSlower = 1;
#endif
  const struct {
    const char* name;
    const char* keys;  // xdotool, on the window $w
    std::size_t landings;
    std::uint32_t at_least;  // frame clock of the last landing: where the presses add up to
  } cases[] = {
      // As far as the landings, each a step on from the one before, go.
      {"held 3 s", "xdotool keydown --window $w Right; sleep 3; xdotool keyup --window $w Right", 10, 0},
      {"30 presses 30 ms apart", "for i in $(seq 30); do xdotool key --window $w Right; sleep 0.03; done", 10, 9000},
      // Each on from the scene the one before is heading for: the last.
      {"Page Down 30 times", "for i in $(seq 30); do xdotool key --window $w Next; sleep 0.03; done", 2, 15900},
  };
  for (const auto& c : cases) {
    const std::string script = "SDL_AUDIODRIVER=dummy " + std::string(ORB_BINARY) + " --choice 0 --frame-log " + base +
                               ".csv >" + base + ".out 2>&1 & pid=$!; w=; until [ -n \"$w\" ]; do sleep 0.1; " +
                               "w=$(xdotool search --pid $pid 2>/dev/null | head -1); done; until grep -q favourite " +
                               base + ".out; do sleep 0.05; done; sleep 2; xdotool windowfocus --sync $w; " + c.keys +
                               "; sleep " + std::to_string(kSlower) + "; xdotool key --window $w Escape; wait $pid";
    { std::ofstream(base + ".sh") << script << "\n"; }
    // On a display of its own where there is xvfb-run: a held key repeats
    // only in the focused window, and the other window tests would take
    // the focus (and the keys) from it.
    const bool own_display = std::system("command -v xvfb-run >/dev/null") == 0;
    ASSERT_EQ(std::system(((own_display ? "xvfb-run -a bash " : "bash ") + base + ".sh").c_str()), 0) << c.name;
    const std::vector<std::vector<Refresh>> parts = segments(test::read_frame_log(base + ".csv"));
    ASSERT_GT(parts.size(), c.landings / kSlower) << c.name << ": the show froze";
    for (std::size_t p = 2; p < parts.size(); ++p)
      EXPECT_GE(parts[p].front().frame_clock, parts[p - 1].front().frame_clock + 340) << c.name << ", landing " << p;
    EXPECT_GE(parts.back().front().frame_clock, c.at_least) << c.name;
  }
  for (const char* ext : {".sh", ".csv", ".out"}) std::remove((base + ext).c_str());
}

}  // namespace
}  // namespace orb
