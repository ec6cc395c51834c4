#pragma once
// The picture hash of the frame log: 64-bit FNV-1a, so that two runs (or a
// run and a test) can compare pictures without keeping them.
#include <cstdint>
#include <span>

#include "pc/picture.h"

namespace orb {

// FNV-1a over the picture's size and its pixels as R, G, B bytes.
std::uint64_t picture_hash(const Picture& p);
// The same for several pictures at once, faster than one by one.
void picture_hashes(std::span<const Picture* const> pictures, std::span<std::uint64_t> hashes);

}  // namespace orb
