#pragma once
// The show's stored data: every file of data/ is built into the binary and
// found here by its file name ("music.mod", "ball_sprites.bin", ...).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orb {

using Bytes = std::span<const std::uint8_t>;

// The bytes of data/<name>; aborts with a message when no such file was
// built in (a missing asset is a build fault, not a user error).
Bytes asset(std::string_view name);
// The same, or nothing when no such file was built in.
std::optional<Bytes> find_asset(std::string_view name);

struct AssetEntry {
  const char* name;
  std::span<const unsigned char> bytes;
};

}  // namespace orb
