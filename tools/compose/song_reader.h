// Reads the song's text files (channels, phrases, order, texts and one file
// per pattern) and turns them into the module's patterns and order table.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mod_file.h"
#include "note_script.h"

namespace orb::compose {

struct SongText {
  std::string title;
  std::map<int, std::string> instrument_names;  // slot 1..31
};

struct Song {
  std::vector<int> order;
  std::vector<Pattern> patterns;
  std::vector<std::string> pattern_names;  // by pattern number
  SongText text;
};

// midi_at_c2 gives, per instrument slot, the pitch it sounds at C-2.
// Throws std::runtime_error with the file and line of any mistake.
Song read_song(const std::filesystem::path& dir, const std::map<int, int>& midi_at_c2);

}  // namespace orb::compose
