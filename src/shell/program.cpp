#include "shell/program.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/capture_outputs.h"
#include "platform/live_backend.h"
#include "platform/machine.h"
#include "platform/music_devices.h"
#include "platform/offline_backend.h"
#include "platform/pcm_tee.h"
#include "platform/video_render.h"
#include "platform/wav_sink.h"
#include "shell/intro.h"
#include "shell/options.h"

namespace orb {

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "orb: %s\n", message.c_str());
  return 2;
}

HostKey key_for_choice(const std::string& choice) {
  if (choice == "esc") return HostKey{0x01, 27, false, true};
  // Digits 1..9 are scan codes 02h..0Ah, 0 is 0Bh.
  char d = choice[0];
  std::uint8_t scan = d == '0' ? 0x0B : std::uint8_t(0x01 + (d - '0'));
  return HostKey{scan, std::uint8_t(d), false, true};
}

// The back end: the window live; offline for --headless and --render. A
// live run without a window has a machine that says it has no VGA, as a PC
// without one would, and the program answers as it does there.
std::unique_ptr<Backend> make_backend(const Options& options, bool live, MachineConfig& config) {
  if (live) {
    auto window_backend = std::make_unique<LiveBackend>();
    if (options.choice) window_backend->answer_first_key_wait_with(key_for_choice(*options.choice));
    WindowSettings window;
    window.fullscreen = options.fullscreen;
    window.scale = options.scale;
    std::string error;
    if (!window_backend->open_window(window, error)) {
      std::fprintf(stderr, "orb: no window can open (%s)\n", error.c_str());
      config.active_display_code = 0;
    }
    return window_backend;
  }
  std::unique_ptr<OfflineBackend> offline;
  if (options.render) offline = std::make_unique<RenderBackend>();
  else offline = std::make_unique<OfflineBackend>();
  offline->answer_key_waits_with(key_for_choice(options.choice.value_or("1")));
  return offline;
}

// Output files are checked before the run, so a long run does not fail at
// its end.
bool check_output_files(const Options& options, const VideoSettings& video, std::string& error) {
  for (const ScreenshotRequest& r : options.screenshots)
    if (!can_create(r.path, error)) return false;
  if (options.wav && !can_create(*options.wav, error)) return false;
  return !options.render || check_video_target(*options.render, video, error);
}

void report(const std::string& problem, bool& problems) {
  std::fprintf(stderr, "orb: %s\n", problem.c_str());
  problems = true;
}

}  // namespace

int run_program(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parse_options(args, error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("orb %s\n", ORB_VERSION);
    return 0;
  }
  const bool live = !options->headless && !options->render;
  const VideoSettings video_settings{options->render_width, options->render_height};
  if (!check_output_files(*options, video_settings, error)) return fail(error);

  // The WAV and the video outlive the machine, whose sound device writes to
  // them; --wav and --render together get the same sound.
  std::unique_ptr<WavSink> wav;
  if (options->wav) {
    wav = std::make_unique<WavSink>(*options->wav);
    if (!wav->open(error)) return fail(error);
  }
  MachineConfig machine_config;
  std::unique_ptr<Backend> backend = make_backend(*options, live, machine_config);
  std::unique_ptr<VideoRender> video;
  if (options->render) {
    video = std::make_unique<VideoRender>(*options->render, video_settings);
    if (!video->start(error)) return fail(error);
  }
  std::unique_ptr<PcmTee> both;
  if (wav && video) both = std::make_unique<PcmTee>(*wav, video->sound());
  PcmSink* capture = both ? static_cast<PcmSink*>(both.get())
                     : video ? &video->sound()
                             : static_cast<PcmSink*>(wav.get());

  Machine machine(*backend, machine_config);
  if (video) machine.add_observer(video.get());
  IntroSettings settings;
  settings.module = find_asset("music.mod");
  if (settings.module) {
    MusicRenderSettings sound;
    sound.full_stereo = options->full_stereo;
    machine.set_music_device(make_music_device(live, sound, capture));
  } else {
    std::fputs("orb: this build has no music (data/music.mod); the show plays silently\n", stderr);
  }
  ScreenshotOutput screenshots;
  for (const ScreenshotRequest& r : options->screenshots) {
    if (r.title) screenshots.add_title(r.path);
    else screenshots.add_clock(r.clock, r.path);
  }
  machine.add_observer(&screenshots);
  FrameLogOutput frame_log;
  if (options->frame_log) {
    if (!frame_log.open(*options->frame_log, error)) return fail(error);
    machine.add_observer(&frame_log);
  }

  settings.from_scene = options->from_scene;
  settings.to_scene = options->to_scene;
  int status = run_intro(machine, settings);

  // A show that ran but lost an output is not a success.
  bool problems = false;
  if (video && !video->finish(error)) report(error, problems);
  if (wav && !wav->commit(error)) report(error, problems);
  if (!frame_log.close(error)) report(error, problems);
  for (const std::string& p : screenshots.problems()) report(p, problems);
  for (const std::string& p : screenshots.unmet()) report("no screenshot " + p, problems);
  if (status == 0 && problems) status = 1;
  return status;
}

}  // namespace orb
