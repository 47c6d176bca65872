// The page's build: its one face is the build's own subset of the Chinese face, packed with
// the page (no --font there), so stb_truetype reads it; the desktop's reader is FreeType's
// (face_glyphs.cpp).
#include <stb_truetype.h>

#include <cmath>

#include "face_glyphs.h"

namespace render {

struct FaceGlyphs::Library {
  stbtt_fontinfo info{};
  float scale = 1;
};

FaceGlyphs::FaceGlyphs() = default;
FaceGlyphs::~FaceGlyphs() = default;
FaceGlyphs::FaceGlyphs(FaceGlyphs&&) noexcept = default;
FaceGlyphs& FaceGlyphs::operator=(FaceGlyphs&&) noexcept = default;

bool FaceGlyphs::IsOpen() const { return library_ != nullptr; }

bool FaceGlyphs::Open(const std::vector<char>& data, int index, float pixelHeight, std::string& error) {
  // Filled aside and moved into library_ only at the end, so a non-null library_ means an open,
  // scaled face. A refused face also drops the one opened before.
  auto library = std::make_unique<Library>();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const int offset = stbtt_GetFontOffsetForIndex(bytes, index);
  if (offset < 0 || !stbtt_InitFont(&library->info, bytes, offset)) {
    library_.reset();
    error = "stb_truetype cannot read face " + std::to_string(index);
    return false;
  }
  // Pixels per font unit: with an ascent of 800, a descent of -200 and 32 pixels asked for, the
  // scale is 0.032, giving 25.6 and -6.4 below.
  library->scale = stbtt_ScaleForPixelHeight(&library->info, pixelHeight);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&library->info, &ascent, &descent, &gap);
  ascent_ = ascent * library->scale;
  descent_ = descent * library->scale;
  library_ = std::move(library);
  return true;
}

std::optional<FaceGlyphs::Glyph> FaceGlyphs::Render(uint32_t codepoint) const {
  if (!library_) return std::nullopt;
  const stbtt_fontinfo& info = library_->info;
  const float scale = library_->scale;
  const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  // Index 0 is the face's missing-glyph shape; returning none lets the caller leave the character
  // out.
  if (index == 0) return std::nullopt;
  int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
  // The box is in whole pixels around the pen position, with y growing downwards.
  stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
  Glyph g;
  g.width = x1 - x0;
  g.height = y1 - y0;
  if (g.width < 0 || g.height < 0 || g.width > 1024 || g.height > 1024) return std::nullopt;
  g.left = static_cast<float>(x0);
  // A glyph reaching 20 pixels above the baseline has y0 = -20, hence top = 20.
  g.top = static_cast<float>(-y0);
  g.advance = advance * scale;
  g.coverage.resize(static_cast<size_t>(g.width) * g.height);
  // A space has an empty box: it skips the drawing and keeps its advance with no coverage. The
  // stride equals the width, so rows lie without gaps.
  if (g.width > 0 && g.height > 0) stbtt_MakeGlyphBitmap(&info, g.coverage.data(), g.width, g.height, g.width, scale, scale, index);
  return g;
}

}  // namespace render
