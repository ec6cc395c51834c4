#include "display/modes.h"

#include "display/display_memory.h"

namespace orb {

namespace {

constexpr std::uint16_t kSequencer = 0x3C4, kCrtc = 0x3D4, kAttribute = 0x3C0;
constexpr std::uint16_t kInputStatus1 = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;

void set_identity_palette(Machine& m) {
  m.in8(kInputStatus1);
  for (std::uint8_t c = 0; c < 16; ++c) {
    m.out8(kAttribute, c);  // bit 5 clear: the palette is the CPU's
    m.out8(kAttribute, c);
  }
  m.out8(kAttribute, 0x20);  // give it back to the display
}

void set_planar16(Machine& m, std::uint8_t mode) {
  m.bios_set_mode(mode);
  set_identity_palette(m);
}

}  // namespace

void set_plane_mask(Machine& m, PlaneMask mask) {
  m.out8(kSequencer, 0x02);
  m.out8(kSequencer + 1, mask & 0x0F);
}

void write_crtc(Machine& m, std::uint8_t index, std::uint8_t value) {
  m.out8(kCrtc, index);
  m.out8(kCrtc + 1, value);
}

std::uint8_t read_crtc(Machine& m, std::uint8_t index) {
  m.out8(kCrtc, index);
  return m.in8(kCrtc + 1);
}

void write_attribute(Machine& m, std::uint8_t index, std::uint8_t value) {
  m.in8(kInputStatus1);
  m.out8(kAttribute, index);
  m.out8(kAttribute, value);
}

std::uint8_t read_attribute(Machine& m, std::uint8_t index) {
  m.in8(kInputStatus1);
  m.out8(kAttribute, index);
  return m.in8(kAttribute + 1);
}

void set_unchained_256(Machine& m) {
  m.bios_set_mode(0x13);
  m.out8(kSequencer, 0x04);
  m.out8(kSequencer + 1, 0x06);  // chain-4 off, odd/even off, extended memory
  write_crtc(m, 0x14, 0x00);     // doubleword addressing off
  write_crtc(m, 0x17, 0xE3);     // byte mode
}

void set_planar16_200(Machine& m) { set_planar16(m, 0x0D); }
void set_planar16_350(Machine& m) { set_planar16(m, 0x10); }

void set_row_table(RowOffsets& table, std::uint16_t stride, std::uint16_t rows) {
  for (std::uint16_t y = 0; y < rows && y < table.rows.size(); ++y)
    table.rows[y] = std::uint16_t(y * stride);
}

void show_page(Machine& m, std::uint16_t start_address) {
  write_crtc(m, 0x0C, std::uint8_t(start_address >> 8));
  write_crtc(m, 0x0D, std::uint8_t(start_address));
}

void wait_retrace(Machine& m) {
  m.wait_status(kVerticalRetrace, true);
  m.wait_status(kVerticalRetrace, false);
}

void set_line_compare(Machine& m, std::uint16_t line) {
  write_crtc(m, 0x18, std::uint8_t(line));
  std::uint8_t overflow = read_crtc(m, 0x07);
  overflow = std::uint8_t((overflow & ~0x10) | ((line >> 4) & 0x10));
  write_crtc(m, 0x07, overflow);
  std::uint8_t max_scan = read_crtc(m, 0x09);
  max_scan = std::uint8_t((max_scan & ~0x40) | ((line >> 3) & 0x40));
  write_crtc(m, 0x09, max_scan);
}

void set_split_screen(Machine& m, std::uint16_t panning_flag, std::uint16_t start_address,
                      std::uint16_t line) {
  set_line_compare(m, line);
  show_page(m, start_address);
  std::uint8_t mode = read_attribute(m, 0x30);
  mode = std::uint8_t(panning_flag ? (mode | 0x20) : (mode & ~0x20));
  write_attribute(m, 0x30, mode);
}

}  // namespace orb
