#include "app/program.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/atomic_file.h"
#include "capture/capture_outputs.h"
#include "host/signal_guard.h"
#include "host/live_backend.h"
#include "pc/machine.h"
#include "app/music_devices.h"
#include "capture/offline_backend.h"
#include "capture/pcm_tee.h"
#include "capture/terminal_echo.h"
#include "capture/video_render.h"
#include "capture/wav_sink.h"
#include "shell/intro.h"
#include "shell/scene_table.h"
#include "app/options.h"
#include "app/scene_schedule.h"

namespace orb {

namespace {

int fail(std::string message) {
  // One line, whatever the user typed into the value it quotes.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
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
// without one would, and the program answers as it does there; `no_window`
// says why.
std::unique_ptr<Backend> make_backend(const Options& options, bool live, const ShowProbe& probe,
                                      MachineConfig& config, std::string& no_window) {
  if (live) {
    auto window_backend = std::make_unique<LiveBackend>();
    window_backend->set_show_probe(&probe);
    if (options.choice) window_backend->answer_first_key_wait_with(key_for_choice(*options.choice));
    WindowSettings window;
    window.fullscreen = options.fullscreen;
    window.scale = options.scale;
    if (!window_backend->open_window(window, no_window)) config.active_display_code = 0;
    return window_backend;
  }
  auto offline = std::make_unique<OfflineBackend>(SignalGuard::signalled);
  offline->answer_key_waits_with(key_for_choice(options.choice.value_or("1")));
  return offline;
}

struct NamedOutput {
  std::string option, path;
};

std::vector<NamedOutput> output_files(const Options& options) {
  std::vector<NamedOutput> outputs;
  for (const ScreenshotRequest& r : options.screenshots) outputs.push_back({"--screenshot", r.path});
  if (options.frame_log) outputs.push_back({"--frame-log", *options.frame_log});
  if (options.wav) outputs.push_back({"--wav", *options.wav});
  if (options.render) outputs.push_back({"--render", *options.render});
  return outputs;
}

// Output files are checked before the run, so a long run does not fail at
// its end, and two outputs never write over each other.
bool check_output_files(const Options& options, const VideoSettings& video, std::string& error) {
  const std::vector<NamedOutput> outputs = output_files(options);
  for (const NamedOutput& o : outputs)
    if (o.option != "--render" && !can_create(o.path, error)) return false;
  if (options.render && !check_video_target(*options.render, video, error)) return false;
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t j = i + 1; j < outputs.size(); ++j)
      if (same_file_name(outputs[i].path, outputs[j].path)) {
        error = outputs[i].option == outputs[j].option
                    ? outputs[i].option + " names " + outputs[j].path + " twice"
                    : outputs[i].option + " and " + outputs[j].option + " both name " + outputs[j].path;
        return false;
      }
  return true;
}

void report(const std::string& problem, bool& problems) {
  std::fprintf(stderr, "orb: %s\n", problem.c_str());
  problems = true;
}

}  // namespace

int run_program(int argc, char** argv) {
  // From here Ctrl+C and SIGTERM end the show through its shutdown, so the
  // outputs are complete files of what was shown, or none at all.
  SignalGuard signals;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parse_options(args, last_scene_number(), error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(usage_text(scene_table()).c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("orb %s\n", ORB_VERSION);
    return 0;
  }
  const bool live = !options->headless && !options->render;
  // What the outputs know of the show beyond the hardware.
  ShowProbe probe;
  const VideoSettings video_settings{options->render_width, options->render_height,
                                     scene_schedule(options->from_scene, options->to_scene),
                                     options->from_scene > 1, SignalGuard::signalled, &probe};
  if (!check_output_files(*options, video_settings, error)) return fail(error);

  // The WAV and the video outlive the machine, whose sound device writes to
  // them; --wav and --render together get the same sound.
  std::unique_ptr<WavSink> wav;
  if (options->wav) {
    wav = std::make_unique<WavSink>(*options->wav);
    if (!wav->open(error)) return fail(error);
  }
  MachineConfig machine_config;
  machine_config.frame_cost = timing::Nanos(options->test_frame_cost_us) * 1000;
  std::string no_window;
  std::unique_ptr<Backend> backend = make_backend(*options, live, probe, machine_config, no_window);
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
  TerminalEcho terminal;
  machine.add_console_observer(&terminal);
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
  ScreenshotOutput screenshots(probe);
  for (const ScreenshotRequest& r : options->screenshots) {
    if (r.title) screenshots.add_title(r.path);
    else screenshots.add_clock(r.clock, r.path);
  }
  machine.add_observer(&screenshots);
  FrameLogOutput frame_log(probe);
  if (options->frame_log) {
    if (!frame_log.open(*options->frame_log, error)) return fail(error);
    machine.add_observer(&frame_log);
  }

  std::unique_ptr<SignalAtMoment> test_signal;
  if (options->test_signal) {
    const Options::SignalRequest& r = *options->test_signal;
    test_signal = std::make_unique<SignalAtMoment>(probe, r.title, r.clock, r.terminate ? SIGTERM : SIGINT);
    machine.add_observer(test_signal.get());
  }

  settings.probe = &probe;
  settings.from_scene = options->from_scene;
  settings.to_scene = options->to_scene;
  int status = run_intro(machine, settings);
  if (!no_window.empty())
    std::fprintf(stderr,
                 "orb: no window can open (%s); --render FILE captures the show to a video, "
                 "--headless runs it without a display\n",
                 no_window.c_str());

  // A show that ran but lost an output is not a success; one the user ended
  // early keeps what it showed, and an unfinished video is no loss.
  const bool left_early = backend->quit_requested();
  bool problems = false;
  if (video && !video->finish(error)) {
    if (left_early || video->interrupted()) std::fprintf(stderr, "orb: %s\n", error.c_str());
    else report(error, problems);
  }
  if (wav && !wav->commit(error)) report(error, problems);
  if (!frame_log.close(error)) report(error, problems);
  for (const std::string& p : screenshots.problems()) report(p, problems);
  if (!left_early)
    for (const std::string& p : screenshots.unmet()) report("no screenshot " + p, problems);
  if (status == 0 && problems) status = 1;
  return status;
}

}  // namespace orb
