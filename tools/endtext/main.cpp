// Makes the end scroller's text (end_text.bin): each line as its character
// codes, the byte FEh and its gap byte; FDh where the fade-out starts and
// FFh at the end.
//   orb_tool_endtext --out-dir DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "end_text_lines.h"

namespace {

constexpr const char* kOutputName = "end_text.bin";
constexpr std::uint8_t kLineEnd = 0xFE, kFadeOut = 0xFD, kTextEnd = 0xFF;
// 29 glyphs 22 columns apart are as many as the 640 columns hold.
constexpr std::size_t kMaxLineLength = 29;
// The scroll font draws only these; any other code would show as a gap.
constexpr std::string_view kDrawnCharacters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!,-./:";

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_endtext: %s\n", message.c_str());
  return 1;
}

// Empty when the line can be stored, else why not.
std::string check_line(std::string_view text) {
  if (text.size() > kMaxLineLength)
    return "line \"" + std::string(text) + "\" is longer than 29 characters";
  for (char c : text)
    if (kDrawnCharacters.find(c) == std::string_view::npos)
      return "line \"" + std::string(text) + "\" uses '" + c + "', which the scroll font lacks";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out-dir" && i + 1 < argc) {
      out_dir = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg + "' (usage: orb_tool_endtext --out-dir DIR)");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);

  using orb::endtext::LineKind;
  std::vector<std::uint8_t> bytes;
  for (const orb::endtext::Line& line : orb::endtext::end_text_lines()) {
    switch (line.kind) {
      case LineKind::kFadeOut: bytes.push_back(kFadeOut); break;
      case LineKind::kEnd: bytes.push_back(kTextEnd); break;
      case LineKind::kText: {
        if (std::string why = check_line(line.text); !why.empty()) return fail(why);
        bytes.insert(bytes.end(), line.text.begin(), line.text.end());
        bytes.push_back(kLineEnd);
        bytes.push_back(line.gap);
        break;
      }
    }
  }
  const std::string out_path = out_dir + "/" + kOutputName;
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) return fail("cannot write " + out_path);
  return 0;
}
