#pragma once
// The page's looks (capture/crt_look.h) as C entries the page calls: the
// same framing as the native window, F12 and video, compiled for the
// browser's processor, so a picture framed here has the native program's
// pixels byte for byte. Looks are numbered as the page passes them:
// 0 sharp, 1 crt, 2 auto; what a look shows at a size is 0 (sharp), 1 (the
// CRT's 400 scanlines) or 2 (its 200 lines).
#include <cstdint>

extern "C" {

// What `look` shows in a canvas of out_width x out_height, without drawing:
// for choosing between this and the graphics card, or saying which it is.
int orb_look_shown(int look, int out_width, int out_height);

// Frames the picture the page was handed (orb_page_picture's RGBA bytes,
// size, border 0xRRGGBB, pixels per clock and shift) in `look` into `out`,
// out_width x out_height RGBA bytes, opaque. Returns what it showed, or -1
// for sizes it cannot frame. Keeps what it worked out for the last size
// (the columns' taps, the beams' tables) and its own copy of the frame, so
// calls at one size cost the framing alone.
int orb_frame_look(const std::uint8_t* rgba, int width, int height, std::uint32_t border, int pixels_per_clock,
                   int shift_right, int look, int out_width, int out_height, std::uint8_t* out);

// The sharp look at its size on screen: native rows [from, to) of the
// picture (RGBA bytes, as handed to the page) enlarged by nearest neighbour
// into `out`, out_width x out_height RGBA bytes, at least the picture's
// size. Returns the output rows written, first | end << 16, or -1 for sizes
// it cannot enlarge. Keeps its tables for the last sizes.
int orb_enlarge_picture(const std::uint8_t* rgba, int width, int height, int from, int to, int out_width,
                        int out_height, std::uint8_t* out);

// For the graphics card's drawing of the same model: where the CRT look
// puts a picture of this size in a canvas of out_width x out_height, and
// the look's numbers (capture/crt_parameters.h), as kLookValues doubles
// into `out` in the order of LookValue. Returns what `look` shows there
// (0 sharp: nothing is written), or -1 for sizes it cannot frame.
enum LookValue {
  kLookFrameX,
  kLookFrameY,
  kLookFrameWidth,
  kLookFrameHeight,
  kLookPictureX,
  kLookPictureY,
  kLookPictureWidth,
  kLookPictureHeight,
  kLookLines,
  kLookHalfRowsPerLine,
  kLookNativeRowsPerLine,
  kLookMaskStrength,
  kLookKernelB,
  kLookKernelC,
  kLookKernelPhases,
  kLookBeamWidthDark,
  kLookBeamWidthBright,
  kLookBrightnessBoost,
  kLookGlowStrength,
  kLookValues
};
int orb_look_geometry(int width, int height, int pixels_per_clock, int shift_right, int look, int out_width,
                      int out_height, double* out);
}
