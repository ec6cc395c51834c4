#include "app/program.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/music_devices.h"
#include "app/options.h"
#include "app/scene_schedule.h"
#include "app/scripted_keys.h"
#include "app/show_driver.h"
#include "app/show_passes.h"
#include "app/usage.h"
#include "capture/atomic_file.h"
#include "capture/capture_outputs.h"
#include "capture/offline_backend.h"
#include "capture/show_outputs.h"
#include "capture/terminal_echo.h"
#include "host/live_backend.h"
#include "host/signal_guard.h"
#include "pc/machine.h"
#include "seek/show_seeker.h"
#include "shell/intro.h"
#include "shell/scene_table.h"
#include "shell/title_page.h"

namespace orb {

namespace {

// Exit statuses besides 0 (what was asked was done), those of the outputs
// (capture/show_outputs.h) and 128 + the signal for a render interrupted by
// one.
int fail(std::string message, int status = kExitBadCommandLine) {
  // One line, whatever the user typed into the value it quotes.
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "orb: %s\n", message.c_str());
  return status;
}

// --help and --version: their text is what was asked for, so a failure to
// write it is one.
int print_text(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0)
    return fail(std::string("cannot write to standard output: ") + std::strerror(errno), kExitOutputFailed);
  return 0;
}

// The window's lines of help: the keys.
std::vector<std::string> key_help() {
  std::vector<std::string> lines{"Keys", ""};
  std::string keys = kWindowKeys;
  for (std::size_t at = 0, end; at < keys.size(); at = end + 1) {
    end = keys.find('\n', at);
    lines.push_back(keys.substr(at, end - at));
  }
  return lines;
}

// The back end: the window live; offline for --headless and --render. A
// live run without a window has a machine that says it has no VGA, as a PC
// without one would, and the program answers as it does there; `no_window`
// says why.
std::unique_ptr<Backend> make_backend(const Options& options, bool live, const ShowProbe& probe,
                                      PresentationRecord& presented, MachineConfig& config, std::string& no_window,
                                      std::unique_ptr<LiveShowDriver>& driver) {
  if (live) {
    auto window_backend = std::make_unique<LiveBackend>();
    window_backend->set_show_probe(&probe);
    window_backend->set_presentation_record(&presented);
    // A kiosk answers the title page itself, as offline runs do.
    if (options.choice || options.kiosk)
      window_backend->answer_first_key_wait_with(*title_page_key(options.choice.value_or("1")));
    driver = std::make_unique<LiveShowDriver>(*window_backend, show_map(1, options.to_scene));
    WindowSettings window;
    window.fullscreen = options.fullscreen || options.kiosk;
    window.kiosk = options.kiosk;
    window.scale = options.scale;
    window.driver = driver.get();
    window.map = driver->map();
    window.help = key_help();
    window.present = options.present;
    window.look = options.look.value_or(Look::kAuto);
    if (!window_backend->open_window(window, no_window)) config.active_display_code = 0;
    presented.set_active(window_backend->has_window());
    return window_backend;
  }
  auto offline = std::make_unique<OfflineBackend>(SignalGuard::signalled);
  offline->answer_key_waits_with(*title_page_key(options.choice.value_or("1")));
  return offline;
}

}  // namespace

int run_program(int argc, char** argv) {
  open_standard_descriptors();
  // From here Ctrl+C, SIGTERM and SIGHUP end the show through its
  // shutdown, so the outputs are complete files of what was shown, or none
  // at all.
  SignalGuard signals;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = parse_options(args, last_scene_number(), error);
  if (!options) return fail(error);
  for (const ScriptedKey& k : options->test_keys)
    if (!known_key_name(k.key)) return fail("--test-keys: no key is named '" + k.key + "'");
  if (options->help) return print_text(usage_text(scene_table()).c_str());
  if (options->version) return print_text((std::string("orb ") + ORB_VERSION + "\n").c_str());
  const bool live = !options->headless && !options->render;
  // What the outputs know of the show beyond the hardware.
  ShowProbe probe;
  ShowOutputs outputs(output_requests(*options), probe, SignalGuard::signalled);
  if (const int status = outputs.check(error)) return fail(error, status);
  if (options->wav && options->choice == "0")
    std::fputs("orb: --choice 0 plays no music: the WAV holds silence\n", stderr);

  MachineConfig machine_config;
  machine_config.frame_cost = timing::Nanos(options->test_frame_cost_us) * 1000;
  std::string no_window;
  std::unique_ptr<LiveShowDriver> driver;  // live: the window's driving keys
  // When each refresh reached the screen, for the frame log of a live run.
  PresentationRecord presented;
  std::unique_ptr<Backend> backend = make_backend(*options, live, probe, presented, machine_config, no_window, driver);
  auto* live_backend = dynamic_cast<LiveBackend*>(backend.get());
  if (presented.active()) outputs.set_presentation(&presented);
  if (!outputs.open(error)) return fail(error, kExitOutputFailed);

  Machine machine(*backend, machine_config);
  if (live_backend) machine.set_picture_taker(&live_backend->screen());
  TerminalEcho terminal;
  machine.add_console_observer(&terminal);
  outputs.attach(machine);
  IntroSettings settings;
  settings.module = find_asset("music.mod");
  if (settings.module) {
    LiveAudioDevice* heard = nullptr;
    machine.set_music_device(make_music_device(live, options->sound, outputs.sound(), &heard));
    if (driver) driver->set_audio(heard);
  } else {
    std::fputs("orb: this build has no music (data/music.mod); the show plays silently\n", stderr);
  }

  std::unique_ptr<SignalAtMoment> test_signal;
  if (options->test_signal) {
    const Options::SignalRequest& r = *options->test_signal;
    const int number = r.name == "TERM" ? SIGTERM : r.name == "HUP" ? SIGHUP : SIGINT;
    test_signal = std::make_unique<SignalAtMoment>(probe, r.title, r.clock, number);
    machine.add_observer(test_signal.get());
  }

  std::unique_ptr<ScriptedKeys> scripted_keys;
  if (live_backend && !options->test_keys.empty()) {
    scripted_keys = std::make_unique<ScriptedKeys>(options->test_keys, probe, *live_backend);
    machine.add_observer(scripted_keys.get());
  }

  settings.probe = &probe;
  settings.to_scene = options->to_scene;
  ShowPasses passes;
  passes.settings = settings;
  passes.seek_input = live_backend;
  if (driver) passes.begins = [&](ShowSeeker& next) { driver->set_seeker(&next); };
  passes.left = [&] { return backend->leave() != Leave::kNo; };
  passes.answer = [&](HostKey answer) {
    if (live_backend) live_backend->answer_first_key_wait_with(answer);
    if (auto* offline = dynamic_cast<OfflineBackend*>(backend.get())) offline->answer_key_waits_with(answer);
  };
  std::unique_ptr<ShowSeeker> seeker;
  const int status = run_show_passes(*options, machine, probe, std::move(passes), seeker);
  if (scripted_keys)
    std::fprintf(stderr, "orb: test keys: %zu scene moments kept, %.1f MB\n", seeker->kept(),
                 double(seeker->bytes()) / (1 << 20));
  if (!no_window.empty())
    std::fprintf(stderr,
                 "orb: no window can open (%s); --render FILE captures the show to a video, "
                 "--headless runs it without a display\n",
                 no_window.c_str());

  const bool left_early = backend->leave() == Leave::kShow;
  return outputs.finish(status, left_early, SignalGuard::signal_number);
}

}  // namespace orb
