// Failures that used to be reported as success: a write to a full disk (/dev/full) for the
// screenshot, the recording and the log, and a script that names a folder. Each is an error
// naming the file and a non-zero exit. Through the real executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixture.h"
#include "lastcircle_process.h"

namespace {

using lc::test::Lastcircle;

struct Case {
  std::string args;
  int code;
  std::string says;
};

TEST(WriteFailures, AFailedWriteOrAFolderForAFileIsAnErrorNamingIt) {
  lc::test::TempDir work;
  const std::string dir = "'" + work.Path().string() + "'";
  std::ofstream(work.Path() / "shot.scenario") << "frames 2\nscreenshot /dev/full\n";
  const std::string window = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";
  const struct {
    Case c;
    std::string env;
  } cases[] = {
      {{"--headless --seconds 0.2 --record /dev/full --data-dir " + dir + "/d1", 2,
        "--record: cannot write /dev/full: No space left on device"},
       ""},
      {{"--headless --seconds 0.2 --log /dev/full --data-dir " + dir + "/d2", 2,
        "--log: cannot write /dev/full: No space left on device"},
       ""},
      {{"--headless --script " + dir + " --data-dir " + dir + "/d3", 2, "cannot read the scenario (it is a folder)"}, ""},
      {{"--quiet --width 64 --height 36 --screenshot /dev/full --at 2 --data-dir " + dir + "/d4", 2,
        "--screenshot: cannot write /dev/full: No space left on device"},
       window},
      {{"--quiet --width 64 --height 36 --script " + dir + "/shot.scenario --data-dir " + dir + "/d5", 2,
        "cannot write /dev/full: No space left on device"},
       window},
  };
  for (const auto& [c, env] : cases) {
    SCOPED_TRACE(c.args);
    lc::test::Exit e = Lastcircle(c.args, env);
    EXPECT_EQ(e.code, c.code) << e.output;
    EXPECT_NE(e.output.find(c.says), std::string::npos) << e.output;
    EXPECT_EQ(e.output.find("written"), std::string::npos) << e.output;
  }
}

}  // namespace
