// Makes the colour strip that scene 8 cycles through its cloud heights:
// twelve hue bumps, each rising out of black to its peak and sinking back,
// then the first 255 entries again so any 255-entry window reads straight.
//   orb_tool_huestrip --out-dir DIR
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCycleEntries = 1530;
constexpr int kRepeatedEntries = 255;
constexpr int kBumpEntries = 123;
constexpr int kRiseEntries = 62;  // the peak is the 62nd entry of a bump

struct Rgb {
  int r, g, b;
};

// Red through yellow, green, cyan, blue and violet to pink.
constexpr std::array<Rgb, 12> kPeaks = {{
    {63, 31, 31}, {63, 47, 31}, {62, 63, 31}, {47, 63, 31}, {32, 63, 31}, {31, 63, 47},
    {31, 63, 63}, {31, 46, 63}, {32, 31, 63}, {47, 31, 63}, {62, 31, 63}, {63, 31, 47},
}};

// Bump k starts at 2 + floor(127.5 k).
constexpr int bump_start(int k) { return 2 + 255 * k / 2; }

// Height of entry e of a bump, 0..1: a raised-cosine rise to the peak and
// the same shape down again.
double bump_shape(int e) {
  const double s = e < kRiseEntries ? double(e + 1) / kRiseEntries
                                    : double(kBumpEntries - e) / kRiseEntries;
  return (1 - std::cos(M_PI * s)) / 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_huestrip: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg + "' (usage: orb_tool_huestrip --out-dir DIR)");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);

  std::vector<std::uint8_t> strip(std::size_t(kCycleEntries + kRepeatedEntries) * 3, 0);
  for (int k = 0; k < int(kPeaks.size()); ++k) {
    for (int e = 0; e < kBumpEntries; ++e) {
      const double h = bump_shape(e);
      std::uint8_t* entry = &strip[std::size_t(bump_start(k) + e) * 3];
      entry[0] = std::uint8_t(std::lround(kPeaks[k].r * h));
      entry[1] = std::uint8_t(std::lround(kPeaks[k].g * h));
      entry[2] = std::uint8_t(std::lround(kPeaks[k].b * h));
    }
  }
  for (int i = 0; i < kRepeatedEntries * 3; ++i) strip[std::size_t(kCycleEntries * 3 + i)] = strip[std::size_t(i)];

  const std::string path = out_dir + "/hue_strip.bin";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(strip.data()), std::streamsize(strip.size()));
  if (!out) return fail("cannot write " + path);
  return 0;
}
