#pragma once
// The PC character set (code page 437) as Unicode, for echoing the text
// screen's messages to a terminal.
#include <cstdint>
#include <string>

namespace orb {

char32_t cp437_to_unicode(std::uint8_t code);
// Control codes 10 and 13 stay line controls; the other codes become the
// characters the PC draws for them.
std::string cp437_to_utf8(std::uint8_t code);

}  // namespace orb
