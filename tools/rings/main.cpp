// Makes the pictures of the rings scene:
//   ring_picture.bin   640 x 400 concentric rings, one bit a pixel
//   ring_word_N.bin    the three words of its sentence, 320 pixels wide
// The words are set in Dancing Script Bold (SIL Open Font License), Debian
// package fonts-dancingscript.
//   orb_tool_rings --out-dir DIR [--font FILE]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ring_picture.h"
#include "word_pictures.h"

namespace {

constexpr const char* kDefaultFont =
    "/usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf";

// One sentence over three pictures; the heights are fixed by where the scene
// stamps them (rows 9, 81 and 135 of the screen).
const orb::rings::WordRequest kWords[] = {
    {"Circles", 54, orb::rings::Placement::left},
    {"are", 39, orb::rings::Placement::centre},
    {"dancing", 58, orb::rings::Placement::right},
};

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_rings: %s\n", message.c_str());
  return 1;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return bool(out);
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
                  "' (usage: orb_tool_rings --out-dir DIR [--font FILE])");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);
  if (!std::filesystem::is_regular_file(font_path))
    return fail("font not found: " + font_path + " (install fonts-dancingscript)");

  try {
    if (!write_file(out_dir + "/ring_picture.bin", orb::rings::make_ring_picture()))
      return fail("cannot write " + out_dir + "/ring_picture.bin");
    for (int k = 0; k < 3; ++k) {
      const std::string path = out_dir + "/ring_word_" + std::to_string(k + 1) + ".bin";
      if (!write_file(path, orb::rings::rasterise_word(font_path, kWords[k])))
        return fail("cannot write " + path);
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
