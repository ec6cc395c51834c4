#include "web/web_look.h"

#include <cstring>
#include <vector>

#include "capture/crt_geometry.h"
#include "capture/crt_parameters.h"
#include "capture/crt_presenter.h"
#include "capture/nearest_enlarger.h"

namespace orb {

namespace {

bool known_look(int look) { return look >= int(Look::kSharp) && look <= int(Look::kAuto); }

// The framer, its picture and its frame, kept from one call to the next.
struct PageLook {
  LookFramer framer;
  Picture picture;
  std::vector<std::uint32_t> frame;
  int frame_width = 0, frame_height = 0;
};

PageLook& page_look() {
  static PageLook kept;
  return kept;
}

}  // namespace

}  // namespace orb

extern "C" int orb_look_shown(int look, int out_width, int out_height) {
  if (!orb::known_look(look) || out_width <= 0 || out_height <= 0) return -1;
  return int(orb::shown_look(orb::Look(look), out_width, out_height));
}

extern "C" int orb_frame_look(const std::uint8_t* rgba, int width, int height, std::uint32_t border,
                              int pixels_per_clock, int shift_right, int look, int out_width, int out_height,
                              std::uint8_t* out) {
  using namespace orb;
  if (!known_look(look) || width <= 0 || height <= 0 || width > 4096 || height > 4096 || out_width <= 0 ||
      out_height <= 0 || out_width > 8192 || out_height > 8192 || !rgba || !out)
    return -1;
  PageLook& kept = page_look();
  Picture& p = kept.picture;
  p.width = width;
  p.height = height;
  p.border = border & 0xFFFFFF;
  p.pixels_per_clock = pixels_per_clock;
  p.shift_right = shift_right;
  p.pixels.resize(std::size_t(width) * std::size_t(height));
  for (std::size_t i = 0; i < p.pixels.size(); ++i, rgba += 4)
    p.pixels[i] = std::uint32_t(rgba[0]) << 16 | std::uint32_t(rgba[1]) << 8 | rgba[2];
  const bool same_size = kept.frame_width == out_width && kept.frame_height == out_height;
  if (!same_size) {
    kept.frame.assign(std::size_t(out_width) * std::size_t(out_height), 0);
    kept.frame_width = out_width;
    kept.frame_height = out_height;
  }
  kept.framer.draw(p, PixelTarget{kept.frame.data(), out_width, out_width, out_height}, same_size, Look(look));
  for (const std::uint32_t px : kept.frame) {
    out[0] = std::uint8_t(px >> 16);
    out[1] = std::uint8_t(px >> 8);
    out[2] = std::uint8_t(px);
    out[3] = 0xFF;
    out += 4;
  }
  return int(kept.framer.shown());
}

extern "C" int orb_enlarge_picture(const std::uint8_t* rgba, int width, int height, int from, int to, int out_width,
                                   int out_height, std::uint8_t* out) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || out_width < width || out_height < height ||
      out_width > 8192 || out_height > 8192 || !rgba || !out)
    return -1;
  static orb::NearestEnlarger enlarger;
  // The page's buffers are the program's own allocations, aligned for words.
  const orb::NearestEnlarger::Rows rows =
      enlarger.enlarge(reinterpret_cast<const std::uint32_t*>(rgba), width, height, from, to,
                       reinterpret_cast<std::uint32_t*>(out), out_width, out_height);
  return rows.first | rows.end << 16;
}

extern "C" int orb_look_geometry(int width, int height, int pixels_per_clock, int shift_right, int look, int out_width,
                                 int out_height, double* out) {
  using namespace orb;
  if (!known_look(look) || width <= 0 || height <= 0 || width > 4096 || height > 4096 || out_width <= 0 ||
      out_height <= 0 || out_width > 8192 || out_height > 8192 || !out)
    return -1;
  const ShownLook shown = shown_look(Look(look), out_width, out_height);
  if (shown == ShownLook::kSharp) return int(shown);
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels_per_clock = pixels_per_clock;
  p.shift_right = shift_right;
  const CrtGeometry g = crt_geometry(p, out_width, out_height, shown);
  const PixelRect& f = g.sharp.frame;
  out[kLookFrameX] = f.x;
  out[kLookFrameY] = f.y;
  out[kLookFrameWidth] = f.width;
  out[kLookFrameHeight] = f.height;
  out[kLookPictureX] = g.picture.x;
  out[kLookPictureY] = g.picture.y;
  out[kLookPictureWidth] = g.picture.width;
  out[kLookPictureHeight] = g.picture.height;
  out[kLookLines] = g.lines;
  out[kLookHalfRowsPerLine] = g.half_rows_per_line;
  out[kLookNativeRowsPerLine] = g.native_rows_per_line;
  out[kLookMaskStrength] = g.mask_strength;
  out[kLookKernelB] = crt::kKernelB;
  out[kLookKernelC] = crt::kKernelC;
  out[kLookKernelPhases] = crt::kKernelPhases;
  out[kLookBeamWidthDark] = crt::kBeamWidthDark;
  out[kLookBeamWidthBright] = crt::kBeamWidthBright;
  out[kLookBrightnessBoost] = crt::kBrightnessBoost;
  out[kLookGlowStrength] = crt::kGlowStrength;
  return int(shown);
}
