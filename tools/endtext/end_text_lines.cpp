#include "end_text_lines.h"

namespace orb::endtext {
namespace {

constexpr Line text(std::string_view t, std::uint8_t gap) { return {LineKind::kText, t, gap}; }
constexpr Line kFadeOut{LineKind::kFadeOut, {}, 0};
constexpr Line kEnd{LineKind::kEnd, {}, 0};

// Text, then the blank rows that follow it. The two empty lines at the top
// let the fountain play alone for a while; the fade starts once the last
// words have scrolled away.
constexpr Line kLines[] = {
    text("", 255),
    text("", 120),
    text("YOU HAVE SEEN", 11),
    text("A TOVIK PRODUCTION.", 66),
    text("THANKS FOR WATCHING!", 88),
    text("THIS WAS OUR VERY FIRST", 22),
    text("64K INTRO, AND WE HOPE", 22),
    text("YOU DID NOT VOMIT ON YOUR", 22),
    text("COMPUTER TOO MUCH...", 88),
    text("NOW SOME LONG AWAITED", 11),
    text("GREETS ARE COMING:", 44),
    text("NOCTIFER", 22),
    text("ZARQON", 22),
    text("MELLOQ", 22),
    text("GRIBBLE", 22),
    text("POLYFOAM", 22),
    text("VELOUR", 22),
    text("KAPRIOL", 22),
    text("SNOWBYTE", 22),
    text("FJORDO", 22),
    text("OKTOPLEX", 22),
    text("ZINNOBER", 22),
    text("MAGNETIX", 22),
    text("TUNDRA - WAKE UP!", 44),
    text("AND THE ALL-STARS:", 44),
    text("HEXAGLOW", 22),
    text("BRAZEN MOTH", 22),
    text("KWILL", 22),
    text("SPUKLO", 22),
    text("ARCTURON", 22),
    text("DUSKWAVE", 22),
    text("PIXELKRUT", 22),
    text("VANADIUM", 22),
    text("ELBRUN", 22),
    text("WOBBLO", 88),
    text("PERSONAL GREETS ARE SENT", 11),
    text("FROM SKARV TO:", 44),
    text("-ALL- / TOVIK", 22),
    text("GLIMMER / NOCTIFER", 22),
    text("ZOOT / KAPRIOL", 22),
    text("FENWICK / SNOWBYTE", 22),
    text("TAPIR / HEXAGLOW", 22),
    text("OCELOT / ZARQON", 22),
    text("BRISK / DUSKWAVE", 22),
    text("WIDGET / POLYFOAM", 22),
    text("MARZIPAN / OKTOPLEX", 22),
    text("NIBBS", 88),
    text("AND MOLLUSK GREETS THESE:", 44),
    text("-ALL- / TOVIK", 22),
    text("KESTREL / FJORDO", 22),
    text("DOODAD / ZINNOBER", 22),
    text("PLUTO / VELOUR", 22),
    text("SQUID", 22),
    text("HALIBUT / KWILL", 22),
    text("TORQUE / VANADIUM", 22),
    text("MOXIE / ARCTURON", 22),
    text("YODEL", 22),
    text("BRAMBLE / SPUKLO", 22),
    text("CINDER / PIXELKRUT", 22),
    text("RUFUS / ELBRUN", 22),
    text("GADGET / WOBBLO", 22),
    text("ZEP", 88),
    text("NOW THE COMMERCIAL", 11),
    text("SECTION COMING UP:", 44),
    text("AS YOU CAN SEE,", 22),
    text("THIS INTRO DID NOT", 22),
    text("PRESENT STUNNING", 22),
    text("GRAPHICS, AND NEITHER DO", 22),
    text("OUR OTHER PRODUCTIONS.", 44),
    text("YOU HAVE PROBABLY SEEN", 22),
    text("OUR ADVERTISEMENTS IN", 22),
    text("MAGS, BUT I SAY AGAIN:", 22),
    text("WE ARE IN GREAT NEED", 22),
    text("OF A GRAPHICIAN.", 44),
    text("IF YOU ARE INTERESTED,", 22),
    text("CONTACT US VIA THE WAYS", 22),
    text("LISTED IN THE INFOFILE.", 88),
    text("NOTHING MORE TO SAY,", 11),
    text("SO BYE-BYE...", 190),
    text("", 255),
    text("", 255),
    kFadeOut,
    text("", 116),
    kEnd,
};

}  // namespace

std::span<const Line> end_text_lines() { return kLines; }

}  // namespace orb::endtext
