#pragma once
// A picture enlarged to its size on screen by nearest neighbour: every
// output pixel is the native pixel under its centre, so each native pixel
// becomes a block of whole output pixels, some a pixel wider or taller than
// others where the scale is no whole number. It is what a browser's
// pixelated scaling shows, done once per changed row instead of by the
// browser's compositor on every display frame: a canvas composed at its
// own size costs the compositor a copy.
#include <array>
#include <cstdint>
#include <vector>

namespace orb {

class NearestEnlarger {
 public:
  // Output rows [first, end).
  struct Rows {
    int first = 0, end = 0;
    bool operator==(const Rows&) const = default;
  };

  // Enlarges native rows [from, to) of `in` (width x height pixels, rows
  // packed) into `out` (out_width x out_height, rows packed), both at least
  // as large as the picture, and returns the output rows it wrote: those
  // whose centres lie on the native rows. Pixels are copied as they are.
  Rows enlarge(const std::uint32_t* in, int width, int height, int from, int to, std::uint32_t* out, int out_width,
               int out_height);

  // The native pixel under the centre of output pixel `at` of `size`.
  static int native_under(int at, int native, int size) {
    return int((2 * std::int64_t(at) + 1) * native / (2 * std::int64_t(size)));
  }

 private:
  void set_sizes(int width, int height, int out_width, int out_height);
  // One native row across one output row.
  void enlarge_row(const std::uint32_t* in, std::uint32_t* out) const;

  int width_ = -1, height_ = -1, out_width_ = -1, out_height_ = -1;
  std::vector<std::uint32_t> columns_;  // each output column's native column
  std::vector<int> first_rows_;         // each native row's first output row, and out_height at the end
  // With vector instructions, four output pixels at a time: the four native
  // pixels from `first` on, their bytes shuffled by `bytes` (four output
  // pixels never span more than four native ones when enlarging).
  struct Block {
    std::uint32_t first;
    std::array<std::uint8_t, 16> bytes;
  };
  std::vector<Block> blocks_;
};

}  // namespace orb
