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

}  // namespace
