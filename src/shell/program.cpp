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
  for (const ScreenshotRequest& r : options->screenshots)
    if (!can_create(r.path, error)) return fail(error);
  if (options->wav && !can_create(*options->wav, error)) return fail(error);
  // --- Back end: the window live; offline for --headless and --render.
  const bool live = !options->headless && !options->render;
  const VideoSettings video_settings{options->render_width, options->render_height};
  if (options->render && !check_video_target(*options->render, video_settings, error))
    return fail(error);
  // --- end of back end checks

  // The WAV outlives the machine, whose sound device writes to it.
  std::unique_ptr<WavSink> wav;
  if (options->wav) {
    wav = std::make_unique<WavSink>(*options->wav);
    if (!wav->open(error)) return fail(error);
  }

  // --- Back end and machine.
  std::unique_ptr<Backend> backend;
  MachineConfig machine_config;
  if (live) {
    auto window_backend = std::make_unique<LiveBackend>();
    if (options->choice) window_backend->answer_first_key_wait_with(key_for_choice(*options->choice));
    WindowSettings window;
    window.fullscreen = options->fullscreen;
    window.scale = options->scale;
    if (!window_backend->open_window(window, error)) {
      // Nothing to show pictures on: the machine says it has no VGA, as a
      // PC without one would, and the program answers as it does there.
      std::fprintf(stderr, "orb: no window can open (%s)\n", error.c_str());
      machine_config.active_display_code = 0;
    }
    backend = std::move(window_backend);
  } else {
    std::unique_ptr<OfflineBackend> offline;
    if (options->render) offline = std::make_unique<RenderBackend>();
    else offline = std::make_unique<OfflineBackend>();
    offline->answer_key_waits_with(key_for_choice(options->choice.value_or("1")));
    backend = std::move(offline);
  }
  // The video, like the WAV, outlives the machine, whose sound device writes
  // to it; --wav and --render together get the same sound.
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
  // --- end of back end and machine

  // --- Sound: the module player's device, and the WAV of what it plays.
  IntroSettings settings;
  settings.module = find_asset("music.mod");
  if (settings.module) {
    MusicRenderSettings sound;
    sound.full_stereo = options->full_stereo;
    machine.set_music_device(make_music_device(live, sound, capture));
  } else {
    std::fputs("orb: this build has no music (data/music.mod); the show plays silently\n", stderr);
  }
  // --- end of sound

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
  int status = run_intro(machine, settings);

  bool problems = false;
  if (video && !video->finish(error)) {
    std::fprintf(stderr, "orb: %s\n", error.c_str());
    problems = true;
  }
  if (wav && !wav->commit(error)) {
    std::fprintf(stderr, "orb: %s\n", error.c_str());
    problems = true;
  }
  if (!frame_log.close(error)) {
    std::fprintf(stderr, "orb: %s\n", error.c_str());
    problems = true;
  }
  for (const std::string& p : screenshots.problems()) {
    std::fprintf(stderr, "orb: %s\n", p.c_str());
    problems = true;
  }
  for (const std::string& p : screenshots.unmet()) {
    std::fprintf(stderr, "orb: no screenshot %s\n", p.c_str());
    problems = true;
  }
  if (status == 0 && problems) status = 1;
  return status;
}

}  // namespace orb
