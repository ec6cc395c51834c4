#pragma once
// The text of --help. Apart from the options' parser, which the command-line
// fuzzer builds on its own: this text reads the scene table and schedule.
#include <span>
#include <string>

namespace orb {

struct SceneRow;

// Its scene numbers, names and frame-clock range from the scene table.
std::string usage_text(std::span<const SceneRow> scenes);

// The window's keys, one a line: the tail of the usage text, and the
// window's help.
extern const char* const kWindowKeys;

}  // namespace orb
