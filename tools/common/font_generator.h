#pragma once
// The frame of a generator that rasterises a font file: besides --out-dir
// it takes `--font FILE`, which defaults to where the font's Debian package
// installs it.
#include <functional>
#include <string>
#include <string_view>

#include "common/output_dir.h"

namespace orb::tools {

struct FontSource {
  std::string_view default_path;
  std::string_view package;  // named in the error when the file is missing
};

using FontGeneratorWork = std::function<void(const OutputDir& out, const std::string& font_path)>;

// As run_generator, and fails with "font not found: PATH (install PACKAGE)"
// before `work` starts (so before anything is written) when the font is no
// file.
int run_font_generator(std::string_view tool, int argc, char** argv, const FontSource& font,
                       const FontGeneratorWork& work);

}  // namespace orb::tools
