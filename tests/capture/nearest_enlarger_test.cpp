#include "capture/nearest_enlarger.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace orb {
namespace {

constexpr std::uint32_t kUntouched = 0xDEADBEEF;

std::vector<std::uint32_t> numbered(int width, int height) {
  std::vector<std::uint32_t> in(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::uint32_t(i);
  return in;
}

// Every output pixel is the native pixel under its centre, and each native
// pixel is one block of whole output pixels, as tall and as wide as its
// neighbours give or take one: the picture as the window's nearest-neighbour
// scaling shows it, at whole-number scales and others.
TEST(NearestEnlarger, EachNativePixelBecomesABlockOfTheSizeUnderIt) {
  struct Case {
    int width, height, out_width, out_height;
  };
  for (const Case c : {Case{4, 3, 12, 6}, Case{320, 400, 934, 700}, Case{640, 350, 934, 700}, Case{5, 7, 5, 7},
                       Case{320, 200, 1917, 1079}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " to " << c.out_width << "x" << c.out_height);
    const std::vector<std::uint32_t> in = numbered(c.width, c.height);
    std::vector<std::uint32_t> out(std::size_t(c.out_width) * std::size_t(c.out_height), kUntouched);
    NearestEnlarger enlarger;
    EXPECT_EQ(enlarger.enlarge(in.data(), c.width, c.height, 0, c.height, out.data(), c.out_width, c.out_height),
              (NearestEnlarger::Rows{0, c.out_height}));
    std::vector<int> columns(std::size_t(c.width)), rows(std::size_t(c.height));
    for (int y = 0; y < c.out_height; ++y) {
      for (int x = 0; x < c.out_width; ++x) {
        const std::uint32_t got = out[std::size_t(y) * std::size_t(c.out_width) + std::size_t(x)];
        const int native_x = NearestEnlarger::native_under(x, c.width, c.out_width);
        const int native_y = NearestEnlarger::native_under(y, c.height, c.out_height);
        ASSERT_EQ(got, in[std::size_t(native_y) * std::size_t(c.width) + std::size_t(native_x)])
            << "at " << x << "," << y;
        if (y == 0) ++columns[got % std::uint32_t(c.width)];
        if (x == 0) ++rows[got / std::uint32_t(c.width)];
      }
    }
    for (const std::vector<int>* sizes : {&columns, &rows}) {
      const auto [low, high] = std::minmax_element(sizes->begin(), sizes->end());
      EXPECT_GE(*low, 1);
      EXPECT_LE(*high - *low, 1);
    }
  }
}

// Only the output rows of the native rows asked for are written, and said;
// sizes it cannot enlarge write nothing.
TEST(NearestEnlarger, WritesOnlyTheRowsOfTheChangedNativeRows) {
  const std::vector<std::uint32_t> in = numbered(320, 400);
  std::vector<std::uint32_t> out(934 * 700, kUntouched);
  NearestEnlarger enlarger;
  const NearestEnlarger::Rows rows = enlarger.enlarge(in.data(), 320, 400, 100, 103, out.data(), 934, 700);
  EXPECT_EQ(NearestEnlarger::native_under(rows.first, 400, 700), 100);
  EXPECT_EQ(NearestEnlarger::native_under(rows.first - 1, 400, 700), 99);
  EXPECT_EQ(NearestEnlarger::native_under(rows.end - 1, 400, 700), 102);
  EXPECT_EQ(NearestEnlarger::native_under(rows.end, 400, 700), 103);
  for (int y = 0; y < 700; ++y) {
    const bool written = y >= rows.first && y < rows.end;
    EXPECT_EQ(out[std::size_t(y) * 934 + 500] != kUntouched, written) << "row " << y;
  }
  const NearestEnlarger::Rows none = enlarger.enlarge(in.data(), 320, 400, 5, 5, out.data(), 934, 700);
  EXPECT_EQ(none.first, none.end);
  std::vector<std::uint32_t> small(319 * 400, kUntouched);
  EXPECT_EQ(enlarger.enlarge(in.data(), 320, 400, 0, 400, small.data(), 319, 400), NearestEnlarger::Rows{});
  EXPECT_EQ(std::count(small.begin(), small.end(), kUntouched), std::ptrdiff_t(small.size()));
}

}  // namespace
}  // namespace orb
