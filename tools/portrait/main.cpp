// Draws the portrait tile of scenes 6 and 7 and the mark scene 7 writes
// into its corner.
//   orb_tool_portrait --out-dir DIR
#include "common/run_generator.h"
#include "portrait_drawing.h"

int main(int argc, char** argv) {
  return orb::tools::run_generator("orb_tool_portrait", argc, argv, [](const orb::tools::OutputDir& out) {
    out.write("portrait_tile.bin", orb::portrait::draw_portrait_tile());
    out.write("portrait_mark.bin", orb::portrait::draw_portrait_mark());
  });
}
