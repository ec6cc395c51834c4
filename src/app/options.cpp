#include "app/options.h"

#include <cctype>
#include <charconv>
#include <set>
#include <utility>


namespace orb {

namespace {

bool parse_int(const std::string& s, long lo, long hi, long& out) {
  long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

}  // namespace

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
    } else if (a == "--present") {
      if (!value(v)) return std::nullopt;
      if (v == "nearest") o.present = PresentMode::nearest;
      else if (v == "exact") o.present = PresentMode::exact;
      else {
        error = "--present takes nearest or exact, not '" + v + "'";
        return std::nullopt;
      }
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
      // Not in the usage text: keys a test presses in the window, as
      // WAIT=KEY[,WAIT=KEY...], WAIT in refreshes shown or Nms.
      if (!value(v)) return std::nullopt;
      for (std::size_t at = 0; at <= v.size();) {
        const std::size_t end = std::min(v.find(',', at), v.size());
        const std::string item = v.substr(at, end - at);
        const std::size_t eq = item.find('=');
        ScriptedKey k;
        std::string wait = item.substr(0, eq == std::string::npos ? 0 : eq);
        if (wait.size() > 2 && wait.compare(wait.size() - 2, 2, "ms") == 0) {
          k.milliseconds = true;
          wait.resize(wait.size() - 2);
        }
        if (eq == std::string::npos || eq + 1 == item.size() || !parse_int(wait, 0, 1'000'000, n)) {
          error = "--test-keys takes WAIT=KEY[,WAIT=KEY...] (WAIT in refreshes or Nms), not '" + item + "'";
          return std::nullopt;
        }
        k.wait = int(n);
        k.key = item.substr(eq + 1);
        o.test_keys.push_back(k);
        at = end + 1;
      }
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
  const bool present_given = given.count("--present") > 0;
  if ((o.headless || o.render) && (o.scale || o.fullscreen || present_given)) {
    error = std::string(o.scale ? "--scale" : o.fullscreen ? "--fullscreen" : "--present") +
            " is for the window, which " + (o.render ? "--render" : "--headless") + " does without";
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
