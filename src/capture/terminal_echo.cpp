#include "capture/terminal_echo.h"

#include <string>

#include "pc/cp437.h"

namespace orb {

void TerminalEcho::printed(std::string_view text) {
  std::string utf8;
  for (char c : text) utf8 += cp437_to_utf8(std::uint8_t(c));
  write(utf8);
}

void TerminalEcho::line_should_end() {
  if (line_open_) write("\n");
}

void TerminalEcho::write(std::string_view utf8) {
  if (utf8.empty()) return;
  std::fwrite(utf8.data(), 1, utf8.size(), out_);
  std::fflush(out_);
  line_open_ = utf8.back() != '\n';
}

}  // namespace orb
