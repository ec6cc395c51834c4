#pragma once
// The closing text as the scroller reads it: a stream of line records, each
// up to 29 character codes, FEh and a gap byte (blank rows after the line's
// 32 glyph rows). FDh in place of a record starts the fade-out; FFh ends the
// text and reading starts over from the first record.
#include <cstdint>
#include <span>

namespace orb {

inline constexpr std::uint8_t kRecordEnd = 0xFE;
inline constexpr std::uint8_t kFadeMarker = 0xFD;
inline constexpr std::uint8_t kTextEndMarker = 0xFF;

// Glyphs stand 22 columns apart (16 of glyph, 6 of spacing).
inline constexpr int kGlyphPitch = 22;

// Column of the first glyph of a line of n characters, centred on 640.
constexpr int line_first_column(int n) { return (646 - kGlyphPitch * n) / 2; }

struct TextLineRecord {
  std::span<const std::uint8_t> characters;
  std::uint8_t gap = 0;
  int first_column = 0;
};

class EndTextReader {
 public:
  explicit EndTextReader(std::span<const std::uint8_t> text) : text_(text) {}

  // The next record; the markers met on the way raise their flags.
  TextLineRecord next();

  bool fade_started() const { return fade_started_; }
  bool end_reached() const { return end_reached_; }
  std::size_t position() const { return position_; }

 private:
  std::span<const std::uint8_t> text_;
  std::size_t position_ = 0;
  bool fade_started_ = false;
  bool end_reached_ = false;
};

}  // namespace orb
