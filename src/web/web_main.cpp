// The show in the browser, and the same build offline under node:
//
//   page:  orb --page PART...   (the address's parts: web/page_address.h)
//   node:  orb --headless [--choice KEY] [--from-scene N | --at TIME] [--to-scene N]
//              [--frame-log FILE] [--wav FILE] [--screenshot CLOCK=FILE.png] [--loop N]
//              [--sound clean|card] [--stereo-separation 0..200] [--crossfeed off|light|normal]
//
// Both read their options with the command line's own table (the page also
// takes --loop without a number and --kiosk); in the page the sound can
// also change as the show plays (orb_set_sound). Offline, the
// web build must give the frame log and the sound of the native build byte
// for byte: same machine, same show, same renderer.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scene_schedule.h"
#include "app/show_passes.h"
#include "capture/offline_backend.h"
#include "capture/offline_music.h"
#include "capture/presentation.h"
#include "capture/show_outputs.h"
#include "capture/terminal_echo.h"
#include "drive/show_time.h"
#include "pc/machine.h"
#include "seek/show_seeker.h"
#include "shell/intro.h"
#include "shell/scene_table.h"
#include "shell/title_page.h"
#include "stage/frame_clock.h"
#include "web/page_address.h"
#include "web/page_calls.h"
#include "web/web_backend.h"
#include "web/web_drive.h"
#include "web/web_music.h"

namespace orb {

namespace {

// The driver of the show playing in the page, for the page's calls.
WebShowDriver* page_driver = nullptr;

int fail(std::string message, int status = kExitBadCommandLine) {
  for (char& c : message)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "orb: %s\n", message.c_str());
  return status;
}

// Each pass of the show, its seeker and what follows it still to be told.
ShowPasses show_passes(const Options& o, ShowProbe& probe) {
  ShowPasses passes;
  passes.settings.module = find_asset("music.mod");
  passes.settings.probe = &probe;
  passes.settings.to_scene = o.to_scene;
  return passes;
}

MusicRenderSettings sound_settings(const Options& o) { return o.sound; }

// What this build leaves out of the command line: a window (the page is
// the window), videos, and what serves the window's tests.
std::optional<std::string> not_in_this_build(const Options& o) {
  if (!o.headless) return "this build runs --headless only (the page is its window)";
  if (o.render) return "--render: this build makes no videos";
  if (o.help || o.version) return "--help and --version are the native program's";
  if (o.test_signal) return "--test-signal: this build has no signals";
  return std::nullopt;
}

// Under node: the offline back end, with the outputs the native build's
// --headless run writes.
int run_offline(const Options& o) {
  ShowProbe probe;
  OutputRequests requested = output_requests(o);
  requested.hash_workers = 0;  // no threads in this build
  ShowOutputs outputs(std::move(requested), probe);
  std::string error;
  if (const int status = outputs.check(error)) return fail(error, status);
  if (!outputs.open(error)) return fail(error, kExitOutputFailed);
  MachineConfig config;
  config.frame_cost = timing::Nanos(o.test_frame_cost_us) * 1000;
  OfflineBackend backend;
  backend.answer_key_waits_with(*title_page_key(o.choice.value_or("1")));
  Machine machine(backend, config);
  TerminalEcho terminal;
  machine.add_console_observer(&terminal);
  machine.set_music_device(std::make_unique<OfflineMusicDevice>(outputs.sound(), sound_settings(o)));
  outputs.attach(machine);
  ShowPasses passes = show_passes(o, probe);
  passes.answer = [&](HostKey key) { backend.answer_key_waits_with(key); };
  std::unique_ptr<ShowSeeker> seeker;
  return outputs.finish(run_show_passes(o, machine, probe, std::move(passes), seeker), false);
}

std::string json_text(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The scenes, for the bar, the scene menu and the address's names; and
// what the address asked for.
std::string show_json(const ShowMap& map, const Options& o) {
  std::string json = "{\"ticksPerSecond\":" + std::to_string(map.ticks_per_second) + ",\"scenes\":[";
  for (std::size_t i = 0; i < map.scenes.size(); ++i) {
    const ShowMap::Scene& s = map.scenes[i];
    json += std::string(i ? "," : "") + "{\"number\":" + std::to_string(s.number) + ",\"name\":" + json_text(s.name) +
            ",\"address\":" + json_text(scene_address_name(s.name)) + ",\"start\":" + std::to_string(s.start) +
            ",\"end\":" + std::to_string(s.end) + "}";
  }
  json += "],\"choice\":" + (o.choice ? json_text(*o.choice) : std::string("null"));
  json += std::string(",\"kiosk\":") + (o.kiosk ? "true" : "false");
  json += ",\"look\":" + (o.look ? json_text(look_name(*o.look)) : std::string("null")) + "}";
  return json;
}

int run_in_page(const Options& o) {
  ShowProbe probe;
  WebBackend backend;
  backend.set_show_probe(&probe);
  // A kiosk answers the title page itself, and hears only Esc.
  if (o.choice || o.kiosk) backend.answer_first_key_wait_with(*title_page_key(o.choice.value_or("1")));
  backend.set_only_esc(o.kiosk);
  Machine machine(backend);
  machine.set_picture_taker(&backend.screen());
  TerminalEcho terminal;  // the page's console
  machine.add_console_observer(&terminal);
  machine.set_music_device(std::make_unique<WebMusicDevice>(backend, sound_settings(o)));
  // The bar covers the whole show, wherever it starts.
  const ShowMap map = show_map(1, o.to_scene);
  orb_page_show(show_json(map, o).c_str());
  std::unique_ptr<WebShowDriver> driver;
  ShowPasses passes = show_passes(o, probe);
  passes.seek_input = &backend;
  passes.begins = [&](ShowSeeker& seeker) {
    page_driver = nullptr;
    driver = std::make_unique<WebShowDriver>(backend, seeker, map);
    page_driver = driver.get();
  };
  passes.answer = [&](HostKey key) { backend.answer_first_key_wait_with(key); };
  std::unique_ptr<ShowSeeker> seeker;
  const int status = run_show_passes(o, machine, probe, std::move(passes), seeker);
  page_driver = nullptr;
  return status;
}

ShowFacts facts(int running, std::uint32_t frame_clock, int scene) { return {running != 0, frame_clock, scene}; }

}  // namespace

}  // namespace orb

// The page's calls into the program (page/page.js).
static_assert(int(orb::DriveAction::kPause) == 0 && int(orb::DriveAction::kLeave) == 9,
              "page.js numbers the driving actions in this order");

// A driving key (a DriveAction by number) for the picture on screen: 0
// when the key is the program's, 1 when it acted, 2 when it also asked for
// a seek (which lands with orb_page_landed).
extern "C" int orb_drive(int action, int running, std::uint32_t frame_clock, int scene) {
  if (!orb::page_driver || action < 0 || action > int(orb::DriveAction::kLeave)) return 0;
  if (!orb::page_driver->act(orb::DriveAction(action), orb::facts(running, frame_clock, scene))) return 0;
  return orb::page_driver->seeking() ? 2 : 1;
}

// The bar: to the start of `scene`, or else to frame clock `clock`.
extern "C" int orb_seek(int scene, std::uint32_t clock, int running, std::uint32_t frame_clock, int shown_scene) {
  if (!orb::page_driver) return 0;
  return orb::page_driver->seek({scene, clock}, orb::facts(running, frame_clock, shown_scene));
}

// An address's time (#t=1:23.4) while the show plays.
extern "C" int orb_seek_at(const char* text, int running, std::uint32_t frame_clock, int scene) {
  const std::optional<std::uint32_t> clock = orb::parse_show_time(text, orb::kFrameClockHz);
  if (!orb::page_driver || !clock) return 0;
  return orb::page_driver->seek({0, *clock}, orb::facts(running, frame_clock, scene));
}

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
  const int values[] = {l.frame.x,   l.frame.y,       l.frame.width,    l.frame.height, l.picture.x,
                        l.picture.y, l.picture.width, l.picture.height, l.prescale_x,   l.prescale_y};
  for (int v : values) *out++ = v;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  int status;
  if (!args.empty() && args.front() == "--page") {
    const auto options = orb::parse_page_address(std::vector<std::string>(args.begin() + 1, args.end()), error);
    status = options ? orb::run_in_page(*options) : orb::fail(error);
  } else {
    const auto options = orb::parse_options(args, orb::last_scene_number(), error);
    const std::optional<std::string> left_out = options ? orb::not_in_this_build(*options) : std::nullopt;
    if (!options) status = orb::fail(error);
    else if (left_out) status = orb::fail(*left_out);
    else status = orb::run_offline(*options);
  }
  orb_page_ended(status);
  return status;
}
