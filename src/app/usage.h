#pragma once
// The text of --help. Apart from the options' parser, which the command-line
// fuzzer builds on its own: this text reads the scene table and schedule.
#include <span>
#include <string>

namespace orb {

struct SceneRow;

// Its scene numbers, names and frame-clock range from the scene table.
std::string usage_text(std::span<const SceneRow> scenes);

}  // namespace orb
