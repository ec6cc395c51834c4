#include "capture/presentation.h"

#include <algorithm>
#include <cmath>

namespace orb {

namespace {

int round_to_int(double v) { return int(std::lround(v)); }

// One output pixel along one axis: the two native pixels the linear filter
// reads from the enlarged picture and the weight of the second (0..256).
struct Tap {
  int first, second, weight;
};

// Output pixels [from, to) of an axis where `size` output pixels show
// `native` pixels enlarged `prescale` times; `offset` is where the axis
// starts in output coordinates.
std::vector<Tap> axis_taps(int native, int prescale, int size, int offset, int from, int to) {
  std::vector<Tap> taps;
  taps.reserve(std::size_t(std::max(0, to - from)));
  const int enlarged = native * prescale;
  const double step = double(enlarged) / size;
  for (int o = from; o < to; ++o) {
    double u = (o - offset + 0.5) * step - 0.5;
    u = std::clamp(u, 0.0, double(enlarged - 1));
    int i0 = int(u);
    int i1 = std::min(i0 + 1, enlarged - 1);
    int weight = round_to_int((u - i0) * 256);
    int a = i0 / prescale, b = i1 / prescale;
    if (a == b || weight == 0) taps.push_back({a, a, 0});
    else if (weight == 256) taps.push_back({b, b, 0});
    else taps.push_back({a, b, weight});
  }
  return taps;
}

}  // namespace

NominalSize nominal_size(const Picture& p) {
  NominalSize n;
  if (p.pixels_per_clock == 9) n.width = 720;
  else n.width = p.width <= 360 ? 320 : 640;
  n.height = p.height <= 350 ? 350 : p.height <= 400 ? 400 : 480;
  return n;
}

FrameLayout frame_layout(const Picture& p, int out_width, int out_height) {
  FrameLayout l;
  // The largest 4:3 rectangle that fits, centred.
  if (std::int64_t(out_width) * 3 >= std::int64_t(out_height) * 4) {
    l.frame.height = out_height;
    l.frame.width = std::min(out_width, round_to_int(out_height * 4.0 / 3.0));
  } else {
    l.frame.width = out_width;
    l.frame.height = std::min(out_height, round_to_int(out_width * 3.0 / 4.0));
  }
  l.frame.x = (out_width - l.frame.width) / 2;
  l.frame.y = (out_height - l.frame.height) / 2;

  constexpr double kAreaShare = double(kBorderShareDenominator) / (kBorderShareDenominator + 2);
  l.active.width = round_to_int(l.frame.width * kAreaShare);
  l.active.height = round_to_int(l.frame.height * kAreaShare);
  l.active.x = l.frame.x + (l.frame.width - l.active.width) / 2;
  l.active.y = l.frame.y + (l.frame.height - l.active.height) / 2;

  const NominalSize n = nominal_size(p);
  const double pixel_w = double(l.active.width) / n.width;
  const double pixel_h = double(l.active.height) / n.height;
  l.picture.x = l.active.x + round_to_int(p.shift_right * pixel_w);
  l.picture.y = l.active.y;
  l.picture.width = round_to_int(p.width * pixel_w);
  l.picture.height = round_to_int(p.height * pixel_h);

  auto prescale = [](int shown, int native) {
    if (native <= 0) return 1;
    return std::clamp((shown + native - 1) / native, 1, kMaxPrescale);
  };
  l.prescale_x = prescale(l.picture.width, p.width);
  l.prescale_y = prescale(l.picture.height, p.height);
  return l;
}

void present_frame(const Picture& p, int out_width, int out_height, RgbImage& out) {
  out.width = out_width;
  out.height = out_height;
  out.pixels.assign(std::size_t(out_width) * out_height, 0);
  const FrameLayout l = frame_layout(p, out_width, out_height);
  for (int y = l.frame.y; y < l.frame.y + l.frame.height; ++y)
    std::fill_n(out.pixels.begin() + std::size_t(y) * out_width + l.frame.x, l.frame.width,
                p.border & 0xFFFFFF);
  if (p.width <= 0 || p.height <= 0 || l.picture.width <= 0 || l.picture.height <= 0) return;

  // The picture clipped to the frame.
  const int x0 = std::max(l.picture.x, l.frame.x);
  const int x1 = std::min(l.picture.x + l.picture.width, l.frame.x + l.frame.width);
  const int y0 = std::max(l.picture.y, l.frame.y);
  const int y1 = std::min(l.picture.y + l.picture.height, l.frame.y + l.frame.height);
  if (x0 >= x1 || y0 >= y1) return;
  const std::vector<Tap> columns =
      axis_taps(p.width, l.prescale_x, l.picture.width, l.picture.x, x0, x1);
  const std::vector<Tap> rows =
      axis_taps(p.height, l.prescale_y, l.picture.height, l.picture.y, y0, y1);
  const int span = x1 - x0;

  // Each native row filtered across once (three 8.8 components a pixel),
  // then pairs of them blended down each column.
  std::vector<std::uint16_t> across(std::size_t(p.height) * span * 3);
  std::vector<std::uint8_t> done(std::size_t(p.height), 0);
  auto row_across = [&](int r) -> const std::uint16_t* {
    std::uint16_t* dst = &across[std::size_t(r) * span * 3];
    if (done[r]) return dst;
    done[r] = 1;
    const std::uint32_t* src = &p.pixels[std::size_t(r) * p.width];
    for (int i = 0; i < span; ++i) {
      const Tap& t = columns[i];
      const std::uint32_t a = src[t.first], b = src[t.second];
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const int ca = int(a >> shift & 0xFF), cb = int(b >> shift & 0xFF);
        dst[i * 3 + c] = std::uint16_t(ca * (256 - t.weight) + cb * t.weight);
      }
    }
    return dst;
  };

  for (int y = y0; y < y1; ++y) {
    const Tap& t = rows[y - y0];
    const std::uint16_t* top = row_across(t.first);
    std::uint32_t* dst = &out.pixels[std::size_t(y) * out_width + x0];
    if (t.weight == 0) {
      for (int i = 0; i < span; ++i)
        dst[i] = std::uint32_t((top[i * 3] + 128) >> 8) << 16 |
                 std::uint32_t((top[i * 3 + 1] + 128) >> 8) << 8 | ((top[i * 3 + 2] + 128) >> 8);
      continue;
    }
    const std::uint16_t* bottom = row_across(t.second);
    for (int i = 0; i < span; ++i) {
      std::uint32_t px = 0;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t v =
            (std::uint32_t(top[i * 3 + c]) * (256 - t.weight) +
             std::uint32_t(bottom[i * 3 + c]) * t.weight + 32768) >> 16;
        px = px << 8 | v;
      }
      dst[i] = px;
    }
  }
}

}  // namespace orb
