#pragma once
// The folder a generator writes its files into.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace orb::tools {

class OutputDir {
 public:
  explicit OutputDir(std::string dir) : dir_(std::move(dir)) {}

  // Writes `bytes` as the file `name` in the folder, whole or not at all:
  // they go to a temporary file beside it that is renamed into place only
  // once complete, so a failed write never leaves a cut-off file behind.
  // Throws std::runtime_error("cannot write DIR/NAME").
  void write(std::string_view name, std::span<const std::uint8_t> bytes) const;

 private:
  std::string dir_;
};

}  // namespace orb::tools
