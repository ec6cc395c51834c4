// The show in the browser, and the same build offline under node:
//
//   page:  orb [--choice KEY] [--from-scene N]      (the page's ?choice=, ?scene=)
//   node:  orb --headless [--choice KEY] [--from-scene N] [--frame-log FILE] [--wav FILE]
//
// Offline, the web build must give the frame log and the sound of the
// native build byte for byte: same machine, same show, same renderer.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_outputs.h"
#include "capture/offline_backend.h"
#include "capture/offline_music.h"
#include "capture/presentation.h"
#include "capture/terminal_echo.h"
#include "capture/wav_sink.h"
#include "pc/machine.h"
#include "shell/intro.h"
#include "web/page_calls.h"
#include "web/web_backend.h"
#include "web/web_music.h"

namespace orb {

namespace {

struct WebOptions {
  bool headless = false;
  std::string choice = "1";
  bool choice_given = false;
  int from_scene = 1;
  std::optional<std::string> frame_log, wav;
};

// The title page's keys: Esc, or a digit (1..9 are scan codes 02h..0Ah, 0 is 0Bh).
std::optional<HostKey> key_for_choice(const std::string& choice) {
  if (choice == "esc") return HostKey{0x01, 27, false, true};
  if (choice.size() != 1 || choice[0] < '0' || choice[0] > '7') return std::nullopt;
  const char d = choice[0];
  return HostKey{std::uint8_t(d == '0' ? 0x0B : 0x01 + (d - '0')), std::uint8_t(d), false, true};
}

std::optional<WebOptions> parse(const std::vector<std::string>& args, std::string& error) {
  WebOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--choice" && has_value) {
      o.choice = args[++i];
      o.choice_given = true;
      if (!key_for_choice(o.choice)) {
        error = "--choice takes 0..7 or esc, not '" + o.choice + "'";
        return std::nullopt;
      }
    } else if (a == "--from-scene" && has_value) {
      const std::string& v = args[++i];
      if (v.empty() || v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos ||
          std::stoi(v) < 1 || std::stoi(v) > 11) {
        error = "--from-scene takes a scene 1..11, not '" + v + "'";
        return std::nullopt;
      }
      o.from_scene = std::stoi(v);
    } else if (a == "--frame-log" && has_value) {
      o.frame_log = args[++i];
    } else if (a == "--wav" && has_value) {
      o.wav = args[++i];
    } else {
      error = has_value || a.rfind("--", 0) != 0 ? "unknown argument '" + a + "'" : a + " needs a value";
      return std::nullopt;
    }
  }
  if (!o.headless && (o.frame_log || o.wav)) {
    error = "--frame-log and --wav need --headless";
    return std::nullopt;
  }
  return o;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "orb: %s\n", message.c_str());
  return 2;
}

IntroSettings intro_settings(const WebOptions& o, ShowProbe& probe) {
  IntroSettings settings;
  settings.module = find_asset("music.mod");
  settings.from_scene = o.from_scene;
  settings.probe = &probe;
  return settings;
}

// Under node: the offline back end, with the outputs the native build's
// --headless run writes.
int run_offline(const WebOptions& o) {
  std::string error;
  std::unique_ptr<WavSink> wav;
  if (o.wav) {
    wav = std::make_unique<WavSink>(*o.wav);
    if (!wav->open(error)) return fail(error);
  }
  ShowProbe probe;
  OfflineBackend backend;
  backend.answer_key_waits_with(*key_for_choice(o.choice));
  Machine machine(backend);
  TerminalEcho terminal;
  machine.add_console_observer(&terminal);
  machine.set_music_device(std::make_unique<OfflineMusicDevice>(wav.get()));
  FrameLogOutput frame_log(probe, 0);  // no threads in this build
  if (o.frame_log) {
    if (!frame_log.open(*o.frame_log, error)) return fail(error);
    machine.add_observer(&frame_log);
  }
  int status = run_intro(machine, intro_settings(o, probe));
  bool lost = !frame_log.close(error);
  if (wav && !wav->commit(error)) lost = true;
  if (lost) std::fprintf(stderr, "orb: %s\n", error.c_str());
  return status == 0 && lost ? 1 : status;
}

int run_in_page(const WebOptions& o) {
  ShowProbe probe;
  WebBackend backend;
  backend.set_show_probe(&probe);
  if (o.choice_given) backend.answer_first_key_wait_with(*key_for_choice(o.choice));
  Machine machine(backend);
  TerminalEcho terminal;  // the page's console
  machine.add_console_observer(&terminal);
  machine.set_music_device(std::make_unique<WebMusicDevice>(backend, MusicRenderSettings{}));
  return run_intro(machine, intro_settings(o, probe));
}

}  // namespace

}  // namespace orb

// Where the page puts a picture of this size in a canvas of out_width x
// out_height: frame, picture (x, y, width, height each) and the pre-scale,
// as the window and the video place it.
extern "C" void orb_frame_layout(int width, int height, int pixels_per_clock, int shift_right, int out_width,
                                 int out_height, int* out) {
  orb::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels_per_clock = pixels_per_clock;
  picture.shift_right = shift_right;
  const orb::FrameLayout l = orb::frame_layout(picture, out_width, out_height);
  const int values[] = {l.frame.x,       l.frame.y,           l.frame.width,       l.frame.height,
                        l.picture.x,     l.picture.y,         l.picture.width,     l.picture.height,
                        l.prescale_x,    l.prescale_y};
  for (int v : values) *out++ = v;
}

int main(int argc, char** argv) {
  std::string error;
  const auto options = orb::parse(std::vector<std::string>(argv + 1, argv + argc), error);
  int status;
  if (!options) status = orb::fail(error);
  else if (options->headless) status = orb::run_offline(*options);
  else status = orb::run_in_page(*options);
  orb_page_ended(status);
  return status;
}
