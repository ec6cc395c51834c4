#pragma once
#include <string>

#include "platform/picture.h"

namespace orb {

// Writes the native picture as an 8-bit RGB PNG. The file appears whole or
// not at all (written beside it, then renamed); on failure `error` says why.
bool write_png(const std::string& path, const Picture& picture, std::string& error);

}  // namespace orb
