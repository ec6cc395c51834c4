#include "platform/video_render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/child_process.h"

namespace orb {
namespace {

namespace fs = std::filesystem;

std::string temp_dir() {
  std::string dir = (fs::temp_directory_path() / ("orb-video-test-" + std::to_string(getpid()))).string();
  fs::create_directories(dir);
  return dir;
}

Picture test_card(int frame) {
  Picture p;
  p.width = 320;
  p.height = 400;
  p.pixels_per_clock = 4;
  p.border = 0x4040FF;
  p.pixels.assign(std::size_t(p.width) * p.height, 0x000000);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.pixels[std::size_t(y) * p.width + x] = ((x + frame) / 16 + y / 16) % 2 ? 0xFFFFFF : 0xFF0000;
  return p;
}

// ffprobe's answer for one stream entry, e.g. "v:0" "r_frame_rate".
std::string probe(const std::string& file, const std::string& stream, const std::string& entry) {
  const std::string out = file + ".probe";
  ChildProcess p;
  std::string error;
  // ffprobe writes its answer to standard output, which ChildProcess
  // discards: have it write a file instead.
  if (!p.start({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                "stream=" + entry, "-of", "default=noprint_wrappers=1:nokey=1", "-o", out,
                "file:" + file},
               false, "/dev/null", error))
    return "";
  p.wait();
  std::string value = last_line_of(out);
  std::remove(out.c_str());
  return value;
}

TEST(VideoRender, RejectsWhatCouldOnlyFailAtTheEnd) {
  std::string error;
  EXPECT_FALSE(check_video_target("/tmp/show.avi", {}, error));
  EXPECT_NE(error.find(".mp4"), std::string::npos);
  EXPECT_FALSE(check_video_target("/tmp/show", {}, error));
  EXPECT_FALSE(check_video_target("/no/such/folder/show.mp4", {}, error));
  EXPECT_FALSE(check_video_target("/tmp/show.mp4", VideoSettings{641, 480, {}}, error));
  EXPECT_TRUE(check_video_target("/tmp/SHOW.MKV", {}, error)) << error;
}

TEST(VideoRender, WritesPicturesAtTheRefreshRateWithTheSound) {
  if (!program_on_path("ffmpeg") || !program_on_path("ffprobe")) GTEST_SKIP() << "no ffmpeg";
  const std::string dir = temp_dir();
  const std::string path = dir + "/-a render.mp4";  // a name ffmpeg must not take as an option
  std::string error;
  {
    VideoRender render(path, VideoSettings{320, 240, {}});
    ASSERT_TRUE(render.start(error)) << error;
    // Half a second of a tone on the time line, then nothing: the track is
    // filled with silence to the pictures' length.
    std::array<std::int16_t, 2 * 480> tone{};
    for (int i = 0; i < 480; ++i)
      tone[2 * i] = tone[2 * i + 1] = std::int16_t(8000 * std::sin(i * 2 * M_PI / 48));
    for (int i = 0; i < 50; ++i) render.sound().write(tone.data(), 480);
    for (int frame = 0; frame < 70; ++frame) {
      RefreshInfo info;
      info.number = frame;
      const Picture p = test_card(frame);
      render.refresh_finished(info, &p);
    }
    ASSERT_TRUE(render.finish(error)) << error;
  }
  EXPECT_EQ(probe(path, "v:0", "r_frame_rate"), "125875/1796");
  EXPECT_EQ(probe(path, "v:0", "width"), "320");
  EXPECT_EQ(probe(path, "v:0", "height"), "240");
  EXPECT_EQ(probe(path, "v:0", "nb_frames"), "70");
  EXPECT_EQ(probe(path, "a:0", "sample_rate"), "48000");
  EXPECT_EQ(probe(path, "a:0", "channels"), "2");
  const double audio_seconds = std::stod("0" + probe(path, "a:0", "duration"));
  EXPECT_NEAR(audio_seconds, 70 * 1796.0 / 125875, 0.05);
  // Only the finished file is left.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"-a render.mp4"});
  fs::remove_all(dir);
}

TEST(VideoRender, AnUnfinishedRenderLeavesNothing) {
  if (!program_on_path("ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  const std::string dir = temp_dir();
  std::string error;
  {
    VideoRender render(dir + "/cut.mkv", VideoSettings{320, 240, {}});
    ASSERT_TRUE(render.start(error)) << error;
    const Picture p = test_card(0);
    render.refresh_finished(RefreshInfo{}, &p);
  }
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orb
