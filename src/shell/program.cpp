#include "shell/program.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/capture_outputs.h"
#include "platform/machine.h"
#include "platform/music_devices.h"
#include "platform/offline_backend.h"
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
  if (!options->headless) return fail("the window is not available yet; use --headless");

  // The WAV outlives the machine, whose sound device writes to it.
  std::unique_ptr<WavSink> wav;
  if (options->wav) {
    wav = std::make_unique<WavSink>(*options->wav);
    if (!wav->open(error)) return fail(error);
  }

  OfflineBackend backend;
  backend.answer_key_waits_with(key_for_choice(options->choice.value_or("1")));
  Machine machine(backend);

  // --- Sound: the module player's device, and the WAV of what it plays.
  IntroSettings settings;
  settings.module = find_asset("music.mod");
  if (settings.module) {
    MusicRenderSettings sound;
    sound.full_stereo = options->full_stereo;
    machine.set_music_device(make_music_device(!options->headless, sound, wav.get()));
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
