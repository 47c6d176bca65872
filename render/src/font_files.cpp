/*
 * Loads a font file whole and checks its outer layout before a font library parses it.
 * CheckFontTables follows the big-endian headers from the collection, if there is one, to the
 * chosen face and its table directory. It compares ranges with the file's size and does not look
 * inside the tables.
 */
#include "face_glyphs.h"

#include <filesystem>
#include <fstream>

namespace render {

bool ReadFontFile(const std::string& file, std::vector<char>& data, std::string& error) {
  namespace fs = std::filesystem;
  // The error_code overloads report a failure here instead of throwing.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "cannot read " + file + (fs::exists(file, ec) ? " (not a regular file)" : "");
    return false;
  }
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxFontBytes) {
    error = ec ? "cannot read " + file : file + " is larger than 64 MB, too large for a font";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  data.resize(size);
  // By now `data` has its new size, so after a false return its contents mean nothing.
  if (!in || !in.read(data.data(), static_cast<std::streamsize>(size))) {
    error = "cannot read " + file;
    return false;
  }
  return true;
}

namespace {
uint32_t Big16(const std::vector<char>& d, size_t at) {
  // Through unsigned char, because a signed char of 0xFF would spread its sign over the upper
  // bits.
  return static_cast<uint32_t>(static_cast<unsigned char>(d[at]) << 8 | static_cast<unsigned char>(d[at + 1]));
}
uint32_t Big32(const std::vector<char>& d, size_t at) { return Big16(d, at) << 16 | Big16(d, at + 2); }
}  // namespace

std::string CheckFontTables(const std::vector<char>& data, int index) {
  const uint64_t size = data.size();
  if (size < 12) return "shorter than a font's header";
  uint64_t offset = 0;
  if (Big32(data, 0) == 0x74746366) {  // "ttcf": a collection of faces
    const uint64_t faces = Big32(data, 8);
    // Dividing the room left avoids an overflowing product: a 20-byte file has space for (20 - 12)
    // / 4 = 2 face offsets.
    if (faces > (size - 12) / 4) return "its collection header runs past the end of the file";
    if (index < 0 || static_cast<uint64_t>(index) >= faces) return "the collection has " + std::to_string(faces) + " faces";
    offset = Big32(data, 12 + 4 * static_cast<size_t>(index));
  } else if (index != 0) {
    return "the file holds one face";
  }
  // The first test keeps the unsigned subtraction from wrapping.
  if (offset > size || size - offset < 12) return "its face starts past the end of the file";
  const uint64_t tables = Big16(data, offset + 4);
  if (tables > (size - offset - 12) / 16) return "its table directory runs past the end of the file";
  for (uint64_t t = 0; t < tables; ++t) {
    const size_t record = static_cast<size_t>(offset + 12 + 16 * t);
    const uint64_t start = Big32(data, record + 8), length = Big32(data, record + 12);
    // Table offsets count from the start of the file, in a collection too, so `offset` is not
    // added.
    if (start > size || length > size - start)
      return "table '" + std::string(data.data() + record, 4) + "' runs past the end of the file";
  }
  return {};
}

}  // namespace render
