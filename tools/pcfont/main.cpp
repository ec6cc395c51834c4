// Makes the text-mode font of the emulated PC: the 256 characters of code
// page 437 in 8x16 cells, cut from the 8x16 strike of Terminus Font (SIL
// Open Font License), Debian package fonts-terminus-otb.
//   orb_tool_pcfont --out-dir DIR [--font FILE]
#include <string>

#include "cell_font.h"
#include "common/font_generator.h"
#include "cp437.h"

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";

// NUL, space and no-break space must clear a cell whatever the font draws
// for them.
constexpr int kBlankCodes[] = {0x00, 0x20, 0xFF};

}  // namespace

int main(int argc, char** argv) {
  return orb::tools::run_font_generator(
      "orb_tool_pcfont", argc, argv, {kDefaultFont, "fonts-terminus-otb"},
      [](const orb::tools::OutputDir& out, const std::string& font_path) {
        namespace pcfont = orb::pcfont;
        pcfont::CellFont font = pcfont::rasterise_cell_font(font_path, pcfont::kCp437ToUnicode);
        for (int code : kBlankCodes) {
          for (int row = 0; row < pcfont::kCellHeight; ++row)
            font[code * pcfont::kCellHeight + row] = 0;
        }
        out.write("pc_font_8x16.bin", font);
      });
}
