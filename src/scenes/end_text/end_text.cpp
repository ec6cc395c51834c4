#include "scenes/end_text/end_text.h"

namespace orb {

TextLineRecord EndTextReader::next() {
  bool restarted = false;
  for (;;) {
    // Running off the stream counts as its end marker.
    const std::uint8_t first = position_ < text_.size() ? text_[position_] : kTextEndMarker;
    if (first == kTextEndMarker) {
      end_reached_ = true;
      position_ = 0;
      // A stream that ends where it starts holds no record at all.
      if (restarted) return {};
      restarted = true;
      continue;
    }
    if (first == kFadeMarker) {
      fade_started_ = true;
      ++position_;
      continue;
    }
    std::size_t end = position_;
    while (end < text_.size() && text_[end] != kRecordEnd) ++end;
    TextLineRecord record;
    record.characters = text_.subspan(position_, end - position_);
    record.gap = end + 1 < text_.size() ? text_[end + 1] : 0;
    record.first_column = line_first_column(int(record.characters.size()));
    position_ = end + 2;
    return record;
  }
}

}  // namespace orb
