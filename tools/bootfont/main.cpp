// Makes the home-computer screen's font (boot_font.bin): the codes 32..96
// drawn by hand in 8 x 8 cells, 8 bytes a glyph, one byte a row from the
// top, the leftmost pixel in the most significant bit.
//   orb_tool_bootfont --out-dir DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boot_glyphs.h"

namespace {

constexpr const char* kOutputName = "boot_font.bin";
constexpr int kFirstCode = 32;
constexpr int kLastCode = 96;

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_bootfont: %s\n", message.c_str());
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
      return fail("unknown or incomplete argument '" + arg + "' (usage: orb_tool_bootfont --out-dir DIR)");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);

  std::vector<std::uint8_t> bytes;
  int expected = kFirstCode;
  for (const orb::bootfont::GlyphDrawing& glyph : orb::bootfont::boot_glyphs()) {
    const std::string name = "glyph " + std::to_string(int(glyph.code));
    if (glyph.code != expected) return fail(name + " is out of order (expected " + std::to_string(expected) + ")");
    for (std::string_view row : glyph.rows) {
      if (row.size() != 8) return fail(name + " has a row that is not 8 pixels wide");
      std::uint8_t bits = 0;
      for (int x = 0; x < 8; ++x) {
        if (row[x] != '#' && row[x] != '.') return fail(name + " uses a mark other than '#' and '.'");
        if (row[x] == '#') bits |= std::uint8_t(0x80 >> x);
      }
      bytes.push_back(bits);
    }
    ++expected;
  }
  if (expected != kLastCode + 1) return fail("the glyphs stop before code " + std::to_string(kLastCode));

  const std::string out_path = out_dir + "/" + kOutputName;
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) return fail("cannot write " + out_path);
  return 0;
}
