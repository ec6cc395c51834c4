#pragma once
// Text mode 03h: 80 x 25 character/attribute cells with the BIOS teletype
// that DOS print-string uses (CR, LF, BS, BEL, scrolling, cursor).
#include <array>
#include <cstdint>

namespace orb {

class TextConsole {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
  };

  TextConsole() { clear(); }

  void clear();
  void teletype(std::uint8_t ch);

  const Cell& cell(int column, int row) const { return cells_[row * kColumns + column]; }
  int cursor_column() const { return cursor_column_; }
  int cursor_row() const { return cursor_row_; }

 private:
  void scroll_up();

  std::array<Cell, kColumns * kRows> cells_{};
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace orb
