// Makes the text-mode font of the emulated PC: the 256 characters of code
// page 437 in 8x16 cells, cut from the 8x16 strike of Terminus Font (SIL
// Open Font License), Debian package fonts-terminus-otb.
//   orb_tool_pcfont --out-dir DIR [--font FILE]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "cell_font.h"
#include "cp437.h"

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
constexpr const char* kOutputName = "pc_font_8x16.bin";

// NUL, space and no-break space must clear a cell whatever the font draws
// for them.
constexpr int kBlankCodes[] = {0x00, 0x20, 0xFF};

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_pcfont: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  std::string font_path = kDefaultFont;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out-dir" || arg == "--font") && i + 1 < argc) {
      (arg == "--out-dir" ? out_dir : font_path) = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg +
                  "' (usage: orb_tool_pcfont --out-dir DIR [--font FILE])");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);
  if (!std::filesystem::is_regular_file(font_path))
    return fail("font not found: " + font_path + " (install fonts-terminus-otb)");

  namespace pcfont = orb::pcfont;
  try {
    pcfont::CellFont font = pcfont::rasterise_cell_font(font_path, pcfont::kCp437ToUnicode);
    for (int code : kBlankCodes) {
      for (int row = 0; row < pcfont::kCellHeight; ++row)
        font[code * pcfont::kCellHeight + row] = 0;
    }
    const std::string out_path = out_dir + "/" + kOutputName;
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()),
              static_cast<std::streamsize>(font.size()));
    if (!out) return fail("cannot write " + out_path);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
