#include "scenes/end_text/scroll_font.h"

#include "assets/assets.h"

namespace orb {

ScrollFont::ScrollFont() : glyphs_(asset("scroll_font.bin")) {}

}  // namespace orb
