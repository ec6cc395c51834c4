// Draws the portrait tile of scenes 6 and 7 and the mark scene 7 writes
// into its corner.
//   orb_tool_portrait --out-dir DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "portrait_drawing.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_portrait: %s\n", message.c_str());
  return 1;
}

template <class Bytes>
bool write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg + "' (usage: orb_tool_portrait --out-dir DIR)");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);

  namespace portrait = orb::portrait;
  if (!write_file(out_dir + "/portrait_tile.bin", portrait::draw_portrait_tile()))
    return fail("cannot write " + out_dir + "/portrait_tile.bin");
  if (!write_file(out_dir + "/portrait_mark.bin", portrait::draw_portrait_mark()))
    return fail("cannot write " + out_dir + "/portrait_mark.bin");
  return 0;
}
