// Makes the ball cloud's stored data:
//   ball_shapes.bin   six sets of 64 points (192 signed 16-bit values each,
//                     little-endian: x values, y values, z values)
//   ball_sprites.bin  nine 12 x 12 sprites of 144 bytes
//   ball_palette.bin  nine groups of 16 shades, 432 bytes of 6-bit RGB
//   orb_tool_balls --out-dir DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ball_shapes.h"
#include "ball_sprites.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_balls: %s\n", message.c_str());
  return 1;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg + "' (usage: orb_tool_balls --out-dir DIR)");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);

  namespace balls = orb::balls;
  try {
    std::vector<std::uint8_t> shapes;
    for (const balls::ShapeSet& set : balls::make_ball_shapes()) {
      for (std::int16_t v : set) {
        shapes.push_back(std::uint8_t(std::uint16_t(v) & 0xFF));
        shapes.push_back(std::uint8_t(std::uint16_t(v) >> 8));
      }
    }
    std::vector<std::uint8_t> sprites;
    for (const balls::Sprite& sprite : balls::make_ball_sprites())
      sprites.insert(sprites.end(), sprite.begin(), sprite.end());
    const auto palette = balls::make_ball_palette();

    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"ball_shapes.bin", shapes},
        {"ball_sprites.bin", sprites},
        {"ball_palette.bin", {palette.begin(), palette.end()}},
    };
    for (const auto& [name, bytes] : files)
      if (!write_file(out_dir + "/" + name, bytes)) return fail("cannot write " + out_dir + "/" + name);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
