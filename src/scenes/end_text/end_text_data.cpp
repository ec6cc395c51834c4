#include "scenes/end_text/end_text_scene.h"

namespace orb {

const std::array<std::uint8_t, 48> EndTextPalette = {
    1,  17, 30,  // background: the sea blue the previous scene closed with
    3,  22, 37,  // text, faintest edge
    5,  27, 45,  // text, middle edge
    9,  33, 53,  // text, full ink
    0,  0,  0,   // border
    25, 29, 25,  // not shown
    37, 43, 36,  // not shown
    49, 57, 48,  // not shown
    51, 52, 54,  // fountain point, over every text level
    51, 52, 54,  //
    51, 52, 54,  //
    51, 52, 54,  //
    51, 52, 54,  //
    51, 52, 54,  //
    51, 52, 54,  //
    51, 52, 54,  //
};

}  // namespace orb
