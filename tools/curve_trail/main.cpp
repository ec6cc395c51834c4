// Makes the curve trail scene's stored data:
//   curve_caption.bin  the 80 x 6 caption, 480 bytes, each row in plane order
//   curve_sines.bin    CurveSineX then CurveSineY: 1024 signed 16-bit values
//                      each (little-endian), round(118 sin) and round(98 sin)
//                      over one turn
//   orb_tool_curve_trail --out-dir DIR
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "caption_strip.h"

namespace {

// Small letters come out in the lighter grey.
constexpr const char* kCaptionText = "ORB by TOVIK";

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_curve_trail: %s\n", message.c_str());
  return 1;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

void append_sine(std::vector<std::uint8_t>& out, double amplitude) {
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < 1024; ++i) {
    const auto v = std::uint16_t(std::int16_t(std::lround(amplitude * std::sin(2 * kPi * i / 1024))));
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg + "' (usage: orb_tool_curve_trail --out-dir DIR)");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);

  namespace ct = orb::curve_trail;
  try {
    const auto caption = ct::plane_order(ct::draw_caption(kCaptionText));
    std::vector<std::uint8_t> sines;
    append_sine(sines, 118);
    append_sine(sines, 98);
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"curve_caption.bin", {caption.begin(), caption.end()}},
        {"curve_sines.bin", sines},
    };
    for (const auto& [name, bytes] : files)
      if (!write_file(out_dir + "/" + name, bytes)) return fail("cannot write " + out_dir + "/" + name);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
