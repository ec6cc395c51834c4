#pragma once
// One face of a font file opened with FreeType, for the tools that
// rasterise fonts. Every failure is a std::runtime_error whose one-line
// reason starts with the font's path.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace orb::tools {

class FontFace {
 public:
  // Starts FreeType and opens the first face in the file.
  explicit FontFace(std::string path);

  FT_Face face() const { return face_.get(); }
  FT_Face operator->() const { return face_.get(); }
  FT_Library library() const { return library_.get(); }

  // "PATH: why", to throw.
  std::runtime_error error(const std::string& why) const;

  void select_unicode_map() const;
  void set_pixel_size(int pixels) const;

  // The glyph that shows `code_point`; `name` says which character it is in
  // the error when the font has none.
  FT_UInt glyph_index(char32_t code_point, const std::string& name) const;

  // Loads a glyph into the face's slot with FreeType's load flags, throwing
  // error(failure) when that fails.
  FT_GlyphSlot load_glyph(FT_UInt index, FT_Int32 flags, const std::string& failure) const;

 private:
  struct LibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };

  std::string path_;
  // Declared first so that the face is closed before the library.
  std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> library_;
  std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter> face_;
};

}  // namespace orb::tools
