#include "scenes/sea/boat.h"

#include <algorithm>

namespace orb {

void draw_boat(Show& show, std::uint16_t page_start, std::int16_t left, const WaveHeights& heights) {
  const BoatSprite& boat = StoredBoatSprite;
  if (left <= -BoatSprite::kColumns || left >= kScreenColumns) return;
  const int first = std::max(0, -left);
  const int last = std::min(BoatSprite::kColumns - 1, kScreenColumns - 1 - left);
  const int probe = std::clamp(left + BoatSprite::kColumns / 2, 0, kScreenColumns - 1);
  const int top = heights.rows[probe] - BoatSprite::kRows;
  // One plane at a time, so the mask changes at most four times.
  for (int plane = 0; plane < 4; ++plane) {
    int j = first + ((plane - (left + first)) & 3);
    if (j > last) continue;
    set_plane_mask(show.machine, PlaneMask(1 << plane));
    for (; j <= last; j += 4) {
      const std::uint16_t column = std::uint16_t(page_start + (left + j) / 4);
      for (int r = 0; r < BoatSprite::kRows; ++r) {
        const std::uint8_t value = boat.at(j, r);
        const int y = top + r;
        // The crossing keeps the boat inside the rows; rows off the page are
        // left out rather than wrapped into another page.
        if (value == 0 || y < 0 || y >= kScreenRows) continue;
        show.display.write(std::uint16_t(column + show.row_offsets[y]), value);
      }
    }
  }
}

}  // namespace orb
