// Composes the show's music: reads the song's note text, synthesises its
// four instruments and writes the 8-channel module music.mod.
//   orb_tool_compose --out-dir DIR [--song-dir DIR]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "instruments.h"
#include "mod_file.h"
#include "song_reader.h"

namespace {

constexpr const char* kOutputName = "music.mod";

int fail(const std::string& message) {
  std::fprintf(stderr, "orb_tool_compose: %s\n", message.c_str());
  return 1;
}

orb::compose::Module build_module(const std::filesystem::path& song_dir) {
  namespace oc = orb::compose;
  std::map<int, int> tuning;
  for (const oc::InstrumentSpec& spec : oc::instrument_specs()) tuning[spec.slot] = spec.midi_at_c2;
  oc::Song song = oc::read_song(song_dir, tuning);

  oc::Module module;
  module.title = song.text.title;
  for (const auto& [slot, name] : song.text.instrument_names)
    module.instruments[static_cast<std::size_t>(slot - 1)].name = name;
  for (const oc::InstrumentSpec& spec : oc::instrument_specs()) {
    oc::Instrument& in = module.instruments[static_cast<std::size_t>(spec.slot - 1)];
    in.data = spec.make();
    if (static_cast<int>(in.data.size()) != spec.length)
      throw std::logic_error("instrument " + std::to_string(spec.slot) + " came out the wrong length");
    in.loop_start = spec.loop_start;
    in.loop_length = spec.loop_length;
  }
  module.order = std::move(song.order);
  module.patterns = std::move(song.patterns);
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  std::string song_dir = ORB_COMPOSE_SONG_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--out-dir" || arg == "--song-dir") && i + 1 < argc) {
      (arg == "--out-dir" ? out_dir : song_dir) = argv[++i];
    } else {
      return fail("unknown or incomplete argument '" + arg +
                  "' (usage: orb_tool_compose --out-dir DIR [--song-dir DIR])");
    }
  }
  if (out_dir.empty()) return fail("missing --out-dir DIR");
  if (!std::filesystem::is_directory(out_dir)) return fail("no such directory: " + out_dir);
  if (!std::filesystem::is_directory(song_dir)) return fail("no such song directory: " + song_dir);
  try {
    const std::vector<std::uint8_t> bytes = orb::compose::serialise(build_module(song_dir));
    const std::string out_path = out_dir + "/" + kOutputName;
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return fail("cannot write " + out_path);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
