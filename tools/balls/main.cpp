// Makes the ball cloud's stored data:
//   ball_shapes.bin   six sets of 64 points (192 signed 16-bit values each,
//                     little-endian: x values, y values, z values)
//   ball_sprites.bin  nine 12 x 12 sprites of 144 bytes
//   ball_palette.bin  nine groups of 16 shades, 432 bytes of 6-bit RGB
//   orb_tool_balls --out-dir DIR
#include <cstdint>
#include <vector>

#include "ball_shapes.h"
#include "ball_sprites.h"
#include "common/run_generator.h"

int main(int argc, char** argv) {
  return orb::tools::run_generator("orb_tool_balls", argc, argv, [](const orb::tools::OutputDir& out) {
    namespace balls = orb::balls;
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

    out.write("ball_shapes.bin", shapes);
    out.write("ball_sprites.bin", sprites);
    out.write("ball_palette.bin", palette);
  });
}
