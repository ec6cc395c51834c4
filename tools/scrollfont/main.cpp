// Makes the end scroller's font (scroll_font.bin): the upper-case letters,
// digits and a few marks in 16 x 32 cells at two bits a pixel, rasterised
// from Dosis ExtraBold (SIL Open Font License 1.1), Debian package
// fonts-dosis.
//   orb_tool_scrollfont --out-dir DIR [--font FILE]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "scroll_font.h"

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/opentype/dosis/Dosis-ExtraBold.otf";
constexpr const char* kOutputName = "scroll_font.bin";

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_scrollfont: %s\n", message.c_str());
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
                  "' (usage: orb_tool_scrollfont --out-dir DIR [--font FILE])");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);
  if (!std::filesystem::is_regular_file(font_path))
    return fail("font not found: " + font_path + " (install fonts-dosis)");

  try {
    const orb::scrollfont::ScrollFontImage font = orb::scrollfont::rasterise_scroll_font(font_path);
    const std::string out_path = out_dir + "/" + kOutputName;
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    if (!out) return fail("cannot write " + out_path);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
