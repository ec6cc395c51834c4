#include "capture/nearest_enlarger.h"

#include <algorithm>
#include <cstring>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace orb {

void NearestEnlarger::set_sizes(int width, int height, int out_width, int out_height) {
  if (width == width_ && height == height_ && out_width == out_width_ && out_height == out_height_) return;
  width_ = width;
  height_ = height;
  out_width_ = out_width;
  out_height_ = out_height;
  columns_.resize(std::size_t(out_width));
  for (int x = 0; x < out_width; ++x) columns_[std::size_t(x)] = std::uint32_t(native_under(x, width, out_width));
  blocks_.clear();
#ifdef __wasm_simd128__
  // Blocks up to the last whose four native pixels lie in the row; the rest
  // of the row goes pixel by pixel.
  for (std::size_t x = 0; x + 4 <= columns_.size() && columns_[x] + 4 <= std::uint32_t(width); x += 4) {
    Block block{columns_[x], {}};
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint32_t offset = 4 * (columns_[x + k] - block.first);
      for (std::uint32_t b = 0; b < 4; ++b) block.bytes[4 * k + b] = std::uint8_t(offset + b);
    }
    blocks_.push_back(block);
  }
#endif
  // Enlarged, every native row has at least one output row: from the
  // bottom up, the last written is its first.
  first_rows_.assign(std::size_t(height) + 1, out_height);
  for (int y = out_height - 1; y >= 0; --y) first_rows_[std::size_t(native_under(y, height, out_height))] = y;
}

void NearestEnlarger::enlarge_row(const std::uint32_t* in, std::uint32_t* out) const {
  std::size_t x = 0;
#ifdef __wasm_simd128__
  for (const Block& block : blocks_) {
    const v128_t pixels = wasm_v128_load(in + block.first);
    wasm_v128_store(out + x, wasm_i8x16_swizzle(pixels, wasm_v128_load(block.bytes.data())));
    x += 4;
  }
#endif
  for (; x < columns_.size(); ++x) out[x] = in[columns_[x]];
}

NearestEnlarger::Rows NearestEnlarger::enlarge(const std::uint32_t* in, int width, int height, int from, int to,
                                               std::uint32_t* out, int out_width, int out_height) {
  if (width <= 0 || height <= 0 || out_width < width || out_height < height) return {};
  set_sizes(width, height, out_width, out_height);
  from = std::clamp(from, 0, height);
  to = std::clamp(to, from, height);
  const std::size_t row_bytes = std::size_t(out_width) * sizeof(std::uint32_t);
  for (int row = from; row < to; ++row) {
    const int first = first_rows_[std::size_t(row)], end = first_rows_[std::size_t(row) + 1];
    std::uint32_t* target = out + std::size_t(first) * std::size_t(out_width);
    enlarge_row(in + std::size_t(row) * std::size_t(width), target);
    for (int y = first + 1; y < end; ++y) std::memcpy(out + std::size_t(y) * std::size_t(out_width), target, row_bytes);
  }
  return {first_rows_[std::size_t(from)], first_rows_[std::size_t(to)]};
}

}  // namespace orb
