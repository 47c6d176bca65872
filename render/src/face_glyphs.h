#pragma once
// A font face read by FreeType, which checks every table it reads against the file's bounds:
// the window's atlas gets its glyphs from here as coverage bitmaps, so no damaged face is
// ever parsed by code that trusts it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render {

// A font file is a regular file of at most this size (a folder or /dev/zero is refused).
constexpr uintmax_t kMaxFontBytes = 64u << 20;

// Reads a font file; false with `error` naming it when it is not a regular file within the limit.
bool ReadFontFile(const std::string& file, std::vector<char>& data, std::string& error);

// Why face `index` of a font file's bytes cannot be read (a collection header or table
// directory that runs past the end of the file), or empty when it can: a quick look before
// FreeType reads the face.
std::string CheckFontTables(const std::vector<char>& data, int index);

class FaceGlyphs {
 public:
  FaceGlyphs();
  ~FaceGlyphs();
  FaceGlyphs(FaceGlyphs&&) noexcept;
  FaceGlyphs& operator=(FaceGlyphs&&) noexcept;

  // Opens face `index` of the file's bytes (kept by the caller while this is open), sized so
  // that its ascent and descent span `pixelHeight`. False with `error` when FreeType refuses
  // it or it maps no Unicode.
  bool Open(const std::vector<char>& data, int index, float pixelHeight, std::string& error);
  bool IsOpen() const;

  struct Glyph {
    int width = 0, height = 0;
    float left = 0;     // from the pen to the bitmap's left edge
    float top = 0;      // from the baseline up to the bitmap's top edge
    float advance = 0;  // pixels to the next pen position
    std::vector<uint8_t> coverage;  // width x height, rows top first
  };
  // The code point's glyph; none when the face lacks it or cannot draw it.
  std::optional<Glyph> Render(uint32_t codepoint) const;
  float Ascent() const { return ascent_; }    // pixels above the baseline
  float Descent() const { return descent_; }  // pixels below it, negative

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  float ascent_ = 0, descent_ = 0;
};

}  // namespace render
