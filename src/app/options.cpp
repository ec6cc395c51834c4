#include "app/options.h"

#include <cctype>
#include <charconv>
#include <set>
#include <utility>

#include "app/scene_schedule.h"
#include "shell/scene_table.h"

namespace orb {

const char* const kWindowKeys =
    "  Space                  pause or resume (picture, time and music together)\n"
    "  .                      one refresh on, while paused\n"
    "  Left, Right            5 seconds back or on\n"
    "  Page Up, Page Down     the start of the previous or next scene\n"
    "  Home                   the start of scene 1\n"
    "  Tab                    the bar: scene, show time, frame clock, progress\n"
    "  F1, H                  these keys on screen\n"
    "  F11, Alt+Enter         full screen on or off\n"
    "  F12                    save the picture as shown (orb-CLOCK.png)\n"
    "  Esc                    end the show\n";

namespace {

// Column where the explanations of the options start.
constexpr std::size_t kExplanationColumn = 25;
constexpr std::size_t kLineWidth = 80;

// "N name" for every scene, as many to a line as fit beside the options.
std::string scene_list(std::span<const SceneRow> scenes) {
  const std::string indent(kExplanationColumn, ' ');
  std::string text, line = indent + "scenes:";
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const std::string item =
        std::to_string(scenes[i].number) + " " + scenes[i].name + (i + 1 < scenes.size() ? "," : "");
    if (line.size() + 1 + item.size() > kLineWidth) {
      text += line + "\n";
      line = indent + item;
    } else {
      line += " " + item;
    }
  }
  return text + line + "\n";
}

bool parse_int(const std::string& s, long lo, long hi, long& out) {
  long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

std::string usage_text(std::span<const SceneRow> scenes) {
  const std::string range = "1.." + std::to_string(scenes.back().number);
  const std::string last_clock = std::to_string(scene_schedule(1, scenes.back().number).back().end_clock);
  return "usage: orb [options]\n"
         "\n"
         "Plays the intro: the title page asks for a sound card, then the show runs\n"
         "for about four minutes. Esc ends it at any moment. In the window, F12 saves\n"
         "the picture as shown into the current folder as orb-CLOCK.png.\n"
         "\n"
         "  --choice KEY           answer the title page at once: 0 (no music), 1..7, or esc\n"
         "  --headless             no window and no sound device; emulated time runs as fast\n"
         "                         as the machine allows (the title page is answered 1)\n"
         "  --screenshot CLOCK=FILE.png\n"
         "                         save the native picture of the first refresh whose frame\n"
         "                         clock is at least CLOCK, from 0 (the first refresh of the\n"
         "                         show) to about " + last_clock + " (its last); CLOCK 'title' saves\n"
         "                         the title page; repeatable\n"
         "  --frame-log FILE.csv   one line per refresh: refresh, time_us, frame_clock, scene,\n"
         "                         start_address, width, height, hash (FNV-1a of the picture)\n"
         "  --render FILE          render the whole show with its music to a video file\n"
         "                         (uses ffmpeg; progress on stderr): .mp4 or .mov (H.264),\n"
         "                         .mkv (lossless FFV1 and FLAC)\n"
         "  --render-size WxH      the video's frame size (default 1440x1080; even numbers)\n"
         "  --wav FILE             save the show's sound as played (48 kHz stereo 16-bit);\n"
         "                         with --from-scene, from that scene on, as --render does\n"
         "  --from-scene N         start at scene N (" + range + "); the earlier scenes run silently\n"
         "                         in emulated time so that everything they leave is exact\n"
         "  --to-scene N           end the show after scene N (" + range + "), as Esc would there;\n"
         "                         with --from-scene N, one scene on its own\n" +
         scene_list(scenes) +
         "  --fullscreen           start in full screen (F11 or Alt+Enter toggles)\n"
         "  --scale N              window size: the 320x200 picture N times at 4:3, with border\n"
         "  --full-stereo          the module's hard-panned channels as stored (the default\n"
         "                         narrows them to about half width, kinder on headphones)\n"
         "  --version              print the version\n"
         "  --help                 print this text\n"
         "\n"
         "Keys in the window, once the show runs (on the title page keys are the\n"
         "title page's):\n" +
         std::string(kWindowKeys) +
         "\n"
         "Outputs appear whole or not at all; a device or pipe (/dev/null, a FIFO) gets\n"
         "the bytes directly, a link has its target replaced. Ctrl+C, SIGTERM and SIGHUP\n"
         "end the show at once, its outputs complete files of what was shown.\n"
         "\n"
         "Exit status: 0 when everything asked for was written (also for a show cut\n"
         "short); 1 when an output could not be written or the machine failed (no\n"
         "window, no ffmpeg); 2 for a bad command line; 128 + the signal (130 for\n"
         "Ctrl+C, 143 for SIGTERM, 129 for SIGHUP) for a render a signal stopped, which\n"
         "writes nothing.\n";
}

std::optional<Options> parse_options(const std::vector<std::string>& args, int last_scene,
                                     std::string& error) {
  Options o;
  o.to_scene = last_scene;
  const std::string scene_number = "a scene number 1.." + std::to_string(last_scene);
  std::set<std::string> given;  // options that take one value, seen so far
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      // The next option is not a value: `--wav --headless` forgot the file.
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      // A second value would silently win over the first; --screenshot is
      // the one option meant to repeat.
      if (a != "--screenshot" && !given.insert(a).second) {
        error = a + " is given twice";
        return false;
      }
      out = args[++i];
      return true;
    };
    // An option whose value is a whole number in [lo, hi].
    auto number = [&](long lo, long hi, const char* takes, int& out) {
      std::string text;
      long parsed = 0;
      if (!value(text)) return false;
      if (!parse_int(text, lo, hi, parsed)) {
        error = a + " takes " + takes + ", not '" + text + "'";
        return false;
      }
      out = int(parsed);
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--full-stereo") {
      o.full_stereo = true;
    } else if (a == "--choice") {
      if (!value(v)) return std::nullopt;
      for (char& c : v) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (!(v == "esc" || (v.size() == 1 && v[0] >= '0' && v[0] <= '7'))) {
        error = "--choice takes 0..7 or esc, not '" + v + "'";
        return std::nullopt;
      }
      o.choice = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      auto eq = v.find('=');
      if (eq == std::string::npos || eq + 1 == v.size()) {
        error = "--screenshot takes CLOCK=FILE.png, not '" + v + "'";
        return std::nullopt;
      }
      ScreenshotRequest r;
      r.path = v.substr(eq + 1);
      std::string clock = v.substr(0, eq);
      if (clock == "title") {
        r.title = true;
      } else if (parse_int(clock, 0, 0xFFFFFFFFL, n)) {
        r.clock = std::uint32_t(n);
      } else {
        error = "--screenshot: '" + clock + "' is neither a frame clock nor 'title'";
        return std::nullopt;
      }
      o.screenshots.push_back(r);
    } else if (a == "--frame-log") {
      if (!value(v)) return std::nullopt;
      o.frame_log = v;
    } else if (a == "--render") {
      if (!value(v)) return std::nullopt;
      o.render = v;
    } else if (a == "--render-size") {
      if (!value(v)) return std::nullopt;
      const auto x = v.find('x');
      long w = 0, h = 0;
      if (x == std::string::npos || !parse_int(v.substr(0, x), 160, 7680, w) ||
          !parse_int(v.substr(x + 1), 120, 4320, h) || w % 2 || h % 2) {
        error = "--render-size takes even WIDTHxHEIGHT from 160x120 to 7680x4320, not '" + v + "'";
        return std::nullopt;
      }
      o.render_width = int(w);
      o.render_height = int(h);
    } else if (a == "--wav") {
      if (!value(v)) return std::nullopt;
      o.wav = v;
    } else if (a == "--from-scene") {
      if (!number(1, last_scene, scene_number.c_str(), o.from_scene)) return std::nullopt;
    } else if (a == "--to-scene") {
      if (!number(1, last_scene, scene_number.c_str(), o.to_scene)) return std::nullopt;
    } else if (a == "--scale") {
      if (!number(1, 16, "1..16", o.scale)) return std::nullopt;
    } else if (a == "--test-frame-cost-us") {
      // Not in the usage text: it exists to test the show on a slow machine.
      if (!number(0, 1'000'000, "0..1000000 microseconds", o.test_frame_cost_us)) return std::nullopt;
    } else if (a == "--test-signal") {
      // Not in the usage text either: CLOCK=INT, CLOCK=TERM or CLOCK=HUP,
      // CLOCK as for --screenshot, so a test can interrupt the show at a
      // known moment.
      if (!value(v)) return std::nullopt;
      const auto eq = v.find('=');
      const std::string clock = v.substr(0, eq), name = eq == std::string::npos ? "" : v.substr(eq + 1);
      Options::SignalRequest r;
      r.title = clock == "title";
      r.name = name;
      if ((!r.title && !parse_int(clock, 0, 0xFFFFFFFFL, n)) || (name != "INT" && name != "TERM" && name != "HUP")) {
        error = "--test-signal takes CLOCK=INT, CLOCK=TERM or CLOCK=HUP, not '" + v + "'";
        return std::nullopt;
      }
      if (!r.title) r.clock = std::uint32_t(n);
      o.test_signal = r;
    } else if (a == "--test-keys") {
      // Not in the usage text: keys a test presses in the window.
      if (!value(v)) return std::nullopt;
      auto keys = parse_scripted_keys(v, error);
      if (!keys) return std::nullopt;
      o.test_keys = *keys;
    } else {
      error = "unknown option '" + a + "' (see orb --help)";
      return std::nullopt;
    }
  }
  if (o.to_scene < o.from_scene) {
    error = "--to-scene " + std::to_string(o.to_scene) + " comes before --from-scene " +
            std::to_string(o.from_scene);
    return std::nullopt;
  }
  if (!o.test_keys.empty() && (o.headless || o.render)) {
    error = "--test-keys needs a window (not --headless or --render)";
    return std::nullopt;
  }
  if (o.test_frame_cost_us > 0 && !o.headless && !o.render) {
    error = "--test-frame-cost-us needs --headless or --render";
    return std::nullopt;
  }
  // Options that could do nothing with the others given.
  if ((o.headless || o.render) && (o.scale || o.fullscreen)) {
    error = std::string(o.scale ? "--scale" : "--fullscreen") + " is for the window, which " +
            (o.render ? "--render" : "--headless") + " does without";
    return std::nullopt;
  }
  if (given.count("--render-size") && !o.render) {
    error = "--render-size needs --render";
    return std::nullopt;
  }
  std::vector<std::pair<const char*, const std::string*>> outputs;
  for (const ScreenshotRequest& r : o.screenshots) outputs.push_back({"--screenshot", &r.path});
  if (o.frame_log) outputs.push_back({"--frame-log", &*o.frame_log});
  if (o.wav) outputs.push_back({"--wav", &*o.wav});
  if (o.render) outputs.push_back({"--render", &*o.render});
  for (const auto& [option, name] : outputs) {
    // Standard output carries the show's text, so it cannot carry a file.
    if (*name == "-") {
      error = std::string(option) + " takes a file name; '-' (standard output) carries orb's text";
      return std::nullopt;
    }
    if (name->empty() || name->back() == '/') {
      error = std::string(option) + ": '" + *name + "' is not a file name";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace orb
