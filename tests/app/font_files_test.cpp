// Font files that cannot serve: missing, a folder, a device without end, a collection cut
// short or with a forged face count, face offset or table count. Each is a warning naming the
// file, the window falls back to the system's face and the run goes on. Through the real
// executable on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "fixture.h"
#include "lastcircle_process.h"

namespace {

namespace fs = std::filesystem;
using lc::test::Lastcircle;

const fs::path kCollection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";  // fonts-noto-cjk

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put32(std::string& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
uint32_t Get32(const std::string& d, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(d[at + i]);
  return v;
}

TEST(FontFiles, ADamagedFontWarnsNamingItAndTheSystemFaceDraws) {
  if (!fs::exists(kCollection)) GTEST_SKIP() << kCollection << " is not installed (scripts/setup installs it)";
  lc::test::TempDir work;
  const std::string font = Read(kCollection);
  ASSERT_GT(font.size(), 4096u);
  ASSERT_EQ(font.substr(0, 4), "ttcf");
  struct Case {
    const char* name;
    std::function<std::string()> bytes;  // written to the font file; none: the path as it is
    std::string says;
  };
  const Case cases[] = {
      {"missing", nullptr, "cannot read"},
      {"folder", nullptr, "(not a regular file)"},
      {"/dev/zero", nullptr, "cannot read /dev/zero (not a regular file)"},
      {"cut to 4 KB", [&] { return font.substr(0, 4096); }, "runs past the end of the file"},
      {"cut to half", [&] { return font.substr(0, font.size() / 2); }, "runs past the end of the file"},
      {"forged face count", [&] { std::string d = font; Put32(d, 8, 0x40000000); return d; },
       "its collection header runs past the end of the file"},
      {"forged face offset", [&] { std::string d = font; Put32(d, 12, 0xfffffff0); return d; },
       "its face starts past the end of the file"},
      {"forged table count",
       [&] {
         std::string d = font;
         const size_t face = Get32(d, 12);
         d[face + 4] = d[face + 5] = '\xff';
         return d;
       },
       "runs past the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = work.Path() / "font.ttc";
    if (std::string(c.name) == "folder") fs::create_directories(file = work.Path() / "a-folder.ttc");
    else if (std::string(c.name) == "/dev/zero") file = "/dev/zero";
    else if (std::string(c.name) == "missing") file = work.Path() / "missing.ttc";
    else std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes();
    const fs::path shot = work.Path() / "shot.png";
    fs::remove(shot);
    lc::test::Exit e = Lastcircle("--width 320 --height 180 --scene 1 --data-dir '" + (work.Path() / "d").string() +
                                      "' --font '" + file.string() + "' --screenshot '" + shot.string() + "' --at 3",
                                  "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(e.code, 0) << e.output;
    EXPECT_NE(e.output.find("font: "), std::string::npos) << e.output;
    EXPECT_NE(e.output.find(file.string()), std::string::npos) << e.output;
    EXPECT_NE(e.output.find(c.says), std::string::npos) << e.output;
    EXPECT_NE(e.output.find("using the system's Chinese face instead"), std::string::npos) << e.output;
    EXPECT_TRUE(fs::exists(shot));
  }
}

// Where a table of a single-face file lies: its offset and length from the table directory.
std::pair<size_t, size_t> Table(const std::string& d, const char* tag) {
  const size_t tables = static_cast<unsigned char>(d[4]) << 8 | static_cast<unsigned char>(d[5]);
  for (size_t t = 0; t < tables; ++t)
    if (d.compare(12 + 16 * t, 4, tag) == 0) return {Get32(d, 12 + 16 * t + 8), Get32(d, 12 + 16 * t + 12)};
  ADD_FAILURE() << "no table " << tag;
  return {0, 0};
}

// Damage inside a face's tables, where the directory is sound: the window reads the face
// through FreeType, which checks what it reads, so it never reads past a table or the file
// (in the sanitizer build any such read ends the run). A face that cannot serve warns naming
// the file, and the system's face draws.
TEST(FontFiles, DamageInsideAFacesTablesIsNeverReadPastItsBounds) {
  const fs::path kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core
  if (!fs::exists(kFace)) GTEST_SKIP() << kFace << " is not installed";
  lc::test::TempDir work;
  const std::string font = Read(kFace);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* says;  // a warning naming the file, or nullptr: the face serves, some glyphs missing
  };
  const Case cases[] = {
      {"character map's subtables far past the file",
       [](std::string& d) {
         auto [at, length] = Table(d, "cmap");
         const size_t count = static_cast<unsigned char>(d[at + 2]) << 8 | static_cast<unsigned char>(d[at + 3]);
         for (size_t i = 0; i < count; ++i) Put32(d, at + 4 + 8 * i + 4, 0x7ffffff0);
       },
       nullptr},  // FreeType maps the characters by the glyphs' names instead
      {"no font header",
       [](std::string& d) {
         const size_t tables = static_cast<unsigned char>(d[4]) << 8 | static_cast<unsigned char>(d[5]);
         for (size_t t = 0; t < tables; ++t)
           if (d.compare(12 + 16 * t, 4, "head") == 0) d[12 + 16 * t + 1] = 'x';
       },
       "FreeType cannot read face 0"},
      {"glyph locations far past the glyph table",
       [](std::string& d) {
         auto [at, length] = Table(d, "loca");
         for (size_t i = 4; i + 4 <= length; i += 4) Put32(d, at + i, 0x7ffffff0 + static_cast<uint32_t>(i % 8));
       },
       nullptr},
      {"glyph outlines overwritten",
       [](std::string& d) {
         auto [at, length] = Table(d, "glyf");
         for (size_t i = 0; i < length; ++i) d[at + i] = static_cast<char>(i % 3 == 0 ? 0x7f : 0xff);
       },
       nullptr},
      {"more horizontal metrics than their table holds",
       [](std::string& d) {
         auto [at, length] = Table(d, "hhea");
         d[at + 34] = d[at + 35] = '\xff';
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = font;
    c.damage(bytes);
    const fs::path file = work.Path() / "face.ttf", shot = work.Path() / "shot.png";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    fs::remove(shot);
    lc::test::Exit e = Lastcircle("--width 320 --height 180 --scene 1 --data-dir '" + (work.Path() / "d").string() +
                                      "' --font '" + file.string() + "' --screenshot '" + shot.string() + "' --at 3",
                                  "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(e.code, 0) << e.output;
    EXPECT_TRUE(fs::exists(shot));
    if (c.says) {
      EXPECT_NE(e.output.find("font: " + file.string()), std::string::npos) << e.output;
      EXPECT_NE(e.output.find(c.says), std::string::npos) << e.output;
      EXPECT_NE(e.output.find("using the system's Chinese face instead"), std::string::npos) << e.output;
    }
  }
}

}  // namespace
