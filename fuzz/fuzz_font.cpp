// Font files as the window reads them: the quick look at the collection header and table
// directory, then FreeType's read of the face and the glyphs the atlas would take from it.
#include <cstdint>
#include <string>
#include <vector>

#include "face_glyphs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<char> bytes(data, data + size);
  for (int index : {0, 1}) {
    if (!render::CheckFontTables(bytes, index).empty()) continue;
    render::FaceGlyphs face;
    std::string error;
    if (!face.Open(bytes, index, 30, error)) {
      if (error.empty()) __builtin_trap();  // a refusal always says why
      continue;
    }
    for (uint32_t c : {0x20u, 0x41u, 0x67u, 0x3Fu, 0x4E2Du, 0x6587u, 0xF0001u}) face.Render(c);
  }
  return 0;
}
