#include "cell_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace orb::pcfont {
namespace {

struct LibraryDeleter {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

std::runtime_error font_error(const std::string& path, const std::string& why) {
  return std::runtime_error(path + ": " + why);
}

std::string describe(int code, char32_t code_point) {
  char text[40];
  std::snprintf(text, sizeof text, "code %d (U+%04X)", code, static_cast<unsigned>(code_point));
  return text;
}

// Only a designed strike of exactly the cell's size is used: a scaled
// outline or another strike would no longer be the designer's pixels.
void select_cell_strike(FT_Face face, const std::string& path) {
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const FT_Bitmap_Size& strike = face->available_sizes[i];
    if (strike.width == kCellWidth && strike.height == kCellHeight) {
      if (FT_Select_Size(face, i) != 0) throw font_error(path, "cannot select its 8x16 strike");
      return;
    }
  }
  throw font_error(path, "has no 8x16 bitmap strike");
}

void draw_glyph(FT_Face face, int ascent, int code, char32_t code_point, std::uint8_t* cell,
                const std::string& path) {
  const FT_UInt index = FT_Get_Char_Index(face, code_point);
  if (index == 0) throw font_error(path, "has no glyph for " + describe(code, code_point));
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
    throw font_error(path, "cannot load the glyph for " + describe(code, code_point));
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
    throw font_error(path, "glyph for " + describe(code, code_point) + " is not one bit deep");
  const int left = slot->bitmap_left;
  const int top = ascent - slot->bitmap_top;
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  if (left < 0 || top < 0 || left + width > kCellWidth || top + rows > kCellHeight)
    throw font_error(path, "glyph for " + describe(code, code_point) + " overflows the 8x16 cell");
  for (int y = 0; y < rows; ++y) {
    const unsigned char* src = bitmap.buffer + y * bitmap.pitch;
    for (int x = 0; x < width; ++x) {
      if (src[x / 8] & (0x80 >> (x % 8)))
        cell[top + y] |= static_cast<std::uint8_t>(0x80 >> (left + x));
    }
  }
}

}  // namespace

CellFont rasterise_cell_font(const std::string& font_path, const CodePage& code_page) {
  FT_Library raw_lib = nullptr;
  if (FT_Init_FreeType(&raw_lib) != 0) throw std::runtime_error("cannot start FreeType");
  Library lib(raw_lib);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(lib.get(), font_path.c_str(), 0, &raw_face) != 0)
    throw font_error(font_path, "cannot open as a font");
  Face face(raw_face);

  if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0)
    throw font_error(font_path, "has no Unicode character map");
  select_cell_strike(face.get(), font_path);
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  const int descent = static_cast<int>(-face->size->metrics.descender >> 6);
  if (ascent + descent != kCellHeight)
    throw font_error(font_path, "ascent " + std::to_string(ascent) + " + descent " +
                                    std::to_string(descent) + " does not fill a 16-row cell");

  CellFont font{};
  for (int code = 0; code < kGlyphCount; ++code) {
    if (code_page[code] == 0) continue;
    draw_glyph(face.get(), ascent, code, code_page[code], &font[code * kCellHeight], font_path);
  }
  return font;
}

}  // namespace orb::pcfont
