#pragma once
#include <string>

#include "pc/picture.h"
#include "capture/presentation.h"

namespace orb {

// Writes the picture as an 8-bit RGB PNG: the native picture, or one as
// the monitor shows it. The file appears whole or not at all (written
// beside it, then renamed); on failure `error` says why.
bool write_png(const std::string& path, const Picture& picture, std::string& error);
bool write_png(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace orb
