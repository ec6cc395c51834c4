// Makes the curve trail scene's stored data:
//   curve_caption.bin  the 80 x 6 caption, 480 bytes, each row in plane order
//   curve_sines.bin    CurveSineX then CurveSineY: 1024 signed 16-bit values
//                      each (little-endian), round(118 sin) and round(98 sin)
//                      over one turn
//   orb_tool_curve_trail --out-dir DIR
#include <cmath>
#include <cstdint>
#include <vector>

#include "caption_strip.h"
#include "common/run_generator.h"

namespace {

// Small letters come out in the lighter grey.
constexpr const char* kCaptionText = "ORB by TOVIK";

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
  return orb::tools::run_generator("orb_tool_curve_trail", argc, argv, [](const orb::tools::OutputDir& out) {
    namespace ct = orb::curve_trail;
    std::vector<std::uint8_t> sines;
    append_sine(sines, 118);
    append_sine(sines, 98);
    out.write("curve_caption.bin", ct::plane_order(ct::draw_caption(kCaptionText)));
    out.write("curve_sines.bin", sines);
  });
}
