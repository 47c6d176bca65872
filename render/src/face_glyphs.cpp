/*
 * Turns a font face held in memory into 8-bit coverage bitmaps and pixel metrics through FreeType.
 * Open sets up the library, the face, its Unicode map and its size in that order; a step that
 * fails drops the whole Library, so IsOpen tells whether Render has a sized face to work with.
 * Render goes from code point to glyph index to outline to bitmap, then copies the pixels out,
 * because FreeType reuses the face's glyph slot for the next glyph.
 */
#include "face_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace render {

struct FaceGlyphs::Library {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first: FT_Done_FreeType also frees the faces still attached to its library,
  // which would leave `face` dangling.
  ~Library() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Defaulted here, where Library is a complete type, as unique_ptr needs to delete it.
FaceGlyphs::FaceGlyphs() = default;
FaceGlyphs::~FaceGlyphs() = default;
FaceGlyphs::FaceGlyphs(FaceGlyphs&&) noexcept = default;
FaceGlyphs& FaceGlyphs::operator=(FaceGlyphs&&) noexcept = default;

bool FaceGlyphs::IsOpen() const { return library_ && library_->face; }

bool FaceGlyphs::Open(const std::vector<char>& data, int index, float pixelHeight, std::string& error) {
  library_ = std::make_unique<Library>();
  auto fail = [&](const std::string& why) {
    library_.reset();
    error = why;
    return false;
  };
  if (FT_Init_FreeType(&library_->library) != 0) return fail("FreeType could not start");
  if (FT_New_Memory_Face(library_->library, reinterpret_cast<const FT_Byte*>(data.data()),
                         static_cast<FT_Long>(data.size()), index, &library_->face) != 0)
    return fail("FreeType cannot read face " + std::to_string(index));
  if (FT_Select_Charmap(library_->face, FT_ENCODING_UNICODE) != 0) return fail("face " + std::to_string(index) + " maps no Unicode");
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;  // ascent to descent spans the height, as stb_truetype sizes faces
  // FreeType counts in 1/64 pixel, so 32 pixels are asked for as 2048, and the metrics below are
  // divided by 64.
  request.height = static_cast<FT_Long>(std::lround(pixelHeight * 64));
  if (!FT_IS_SCALABLE(library_->face) || FT_Request_Size(library_->face, &request) != 0)
    return fail("face " + std::to_string(index) + " cannot be sized to " + std::to_string(static_cast<int>(pixelHeight)) + " pixels");
  const FT_Size_Metrics& m = library_->face->size->metrics;
  ascent_ = static_cast<float>(m.ascender) / 64;
  descent_ = static_cast<float>(m.descender) / 64;
  return true;
}

std::optional<FaceGlyphs::Glyph> FaceGlyphs::Render(uint32_t codepoint) const {
  if (!IsOpen()) return std::nullopt;
  FT_Face face = library_->face;
  FT_UInt index = FT_Get_Char_Index(face, codepoint);
  if (index == 0) return std::nullopt;
  // No hinting: the outlines as drawn, like the atlas's other faces.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return std::nullopt;
  const FT_Bitmap& b = face->glyph->bitmap;
  // A negative pitch means rows stored bottom up, which the copy below cannot walk. A blank glyph
  // such as a space has no rows and passes, keeping its advance.
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width > 1024 || b.rows > 1024 || (b.rows > 0 && b.pitch < static_cast<int>(b.width)))
    return std::nullopt;
  Glyph g;
  g.width = static_cast<int>(b.width);
  g.height = static_cast<int>(b.rows);
  g.left = static_cast<float>(face->glyph->bitmap_left);
  g.top = static_cast<float>(face->glyph->bitmap_top);
  g.advance = static_cast<float>(face->glyph->advance.x) / 64;
  g.coverage.resize(static_cast<size_t>(g.width) * g.height);
  // Row by row, since the pitch may be wider than the glyph while coverage is packed tight.
  for (int y = 0; y < g.height; ++y)
    std::copy_n(b.buffer + static_cast<ptrdiff_t>(y) * b.pitch, g.width, g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
  return g;
}

}  // namespace render
