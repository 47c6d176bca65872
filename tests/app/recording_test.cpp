// Damaged and hostile recordings: the run line's options, every field's type and bound, the
// order of the lines and their length. Each is refused before anything runs, exit 2, naming the
// file, the line and the field, in a short message; nothing the recording names is written.
// Through the real executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "lastcircle_process.h"

namespace {

using lc::test::Lastcircle;

// Makes the path one shell word, since Lastcircle() hands its arguments to a shell as text. The
// path must hold no single quote of its own.
std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// `says` is compared glued to the file's path, so it starts with the colon and the line number, as
// in ":2: field ...".
struct Case {
  std::string name;
  std::vector<std::string> lines;  // the run line is "RUN" with its options given as args
  std::string says;
};

// A short real run supplies a good run line and end line. Each case then changes one thing, so a
// refusal can come only from that change.
TEST(DamagedRecordings, AreRefusedNamingTheLineAndTheField) {
  lc::test::TempDir work;
  const std::filesystem::path base = work.Path() / "base.rec", stray = work.Path() / "stray.log";
  lc::test::Exit recorded = Lastcircle("--headless --quiet --seconds 0.1 --data-dir " + Quoted(work.Path() / "d") +
                                       " --record " + Quoted(base));
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  std::vector<std::string> lines;
  {
    std::ifstream in(base);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // The run line, at least one line between, and the end line: the case "end in the middle" takes
  // lines[1] to put after `end`.
  ASSERT_GE(lines.size(), 3u);
  const std::string run = lines.front(), end = lines.back();
  ASSERT_NE(run.find("\"kind\":\"run\""), std::string::npos);
  // The untouched recording has to replay with exit 0 first. Otherwise the exit 2 of the cases
  // below could have a cause they all share.
  ASSERT_EQ(Lastcircle("--replay " + Quoted(base)).code, 0);
  // Swaps what stands between "args":[ and the next ] for `args`, which is raw JSON text, so
  // strings bring their own quotes. The tail is taken from the bracket on, which keeps the rest of
  // the run line as recorded.
  auto withArgs = [&](const std::string& args) {
    std::string line = run;
    size_t at = line.find("\"args\":[");
    size_t close = line.find(']', at);
    return line.substr(0, at) + "\"args\":[" + args + line.substr(close);
  };
  auto input = [](const std::string& fields) { return "{\"kind\":\"input\"," + fields + "}"; };
  // Leaves out frame and id, which each case adds with its own good or bad value.
  const std::string touch = "\"event\":\"touch down\",\"x\":1,\"y\":2";
  // Ends in a comma and without a closing brace: a case appends frame, asked, request and status,
  // then closes the object.
  const std::string http = "{\"kind\":\"http\",\"url\":\"http://x/\",\"networkError\":false,\"error\":\"\",\"body\":\"\",";
  // The large numbers are picked to look valid if cut to 32 bits: 4294967298 is 2^32 + 2 and would
  // become version 2, and 1099511627776 is 2^40 and would become id 0. 2147483648 is one above the
  // largest int. The 11 in the replace calls is the length of both "version":2 and "settings":
  // with their quotes. The settings case keeps the real object under the key "x", so the line
  // stays valid JSON and only the type is wrong.
  const Case cases[] = {
      {"help", {withArgs("\"--help\"")}, ":1: the recorded options: --help, which a replay does not take"},
      {"unknown", {withArgs("\"--fly\"")}, ":1: the recorded options: "},
      {"log", {withArgs("\"--headless\",\"--log\",\"" + stray.string() + "\"")},
       ":1: the recorded options hold --log, which a replay does not take"},
      {"screenshot", {withArgs("\"--screenshot\",\"x.png\",\"--at\",\"3\"")}, ":1: the recorded options hold --"},
      {"data-dir", {withArgs("\"--data-dir\",\"/tmp\"")}, ":1: the recorded options hold --data-dir"},
      {"version fraction", {[&] { std::string l = run; l.replace(l.find("\"version\":2"), 11, "\"version\":2.9"); return l; }()},
       ":1: unknown version 2.9"},
      {"version wrapped",
       {[&] { std::string l = run; l.replace(l.find("\"version\":2"), 11, "\"version\":4294967298"); return l; }()},
       ":1: unknown version 4294967298"},
      {"settings not an object",
       {[&] { std::string l = run; l.replace(l.find("\"settings\":"), 11, "\"settings\":[],\"x\":"); return l; }()},
       ":1: field \"settings\" must be an object"},
      {"input id wraps", {run, input("\"frame\":0," + touch + ",\"id\":1099511627776")},
       ":2: field \"id\" must be an integer from -2147483648 to 2147483647, found 1099511627776"},
      {"negative frame", {run, input("\"frame\":-11," + touch + ",\"id\":0")},
       ":2: field \"frame\" must be an integer from 0 to 1000000000, found -11"},
      {"fractional frame", {run, input("\"frame\":1.5," + touch + ",\"id\":0")}, ":2: field \"frame\" must be an integer"},
      {"infinite x", {run, input("\"frame\":0,\"event\":\"touch down\",\"id\":0,\"x\":1e999,\"y\":0")},
       ":2: the line is not valid JSON"},
      {"inputs out of order",
       {run, input("\"frame\":3," + touch + ",\"id\":0"), input("\"frame\":2," + touch + ",\"id\":0")},
       ":3: an input of frame 2 after one of frame 3"},
      {"host int", {run, "{\"kind\":\"host\",\"frame\":1,\"object\":\"o\",\"operation\":\"p\",\"argType\":\"int\",\"arg\":2147483648}"},
       ":2: field \"arg\" must be an integer from -2147483648 to 2147483647"},
      {"request 0", {run, http + "\"frame\":1,\"asked\":1,\"request\":0,\"status\":200}"},
       ":2: field \"request\" must be an integer from 1 to 1000000000, found 0"},
      {"status", {run, http + "\"frame\":1,\"asked\":1,\"request\":1,\"status\":-200}"},
       ":2: field \"status\" must be an integer from 0 to 999, found -200"},
      {"answered before asked", {run, http + "\"frame\":1,\"asked\":4,\"request\":1,\"status\":200}"},
       ":2: field \"frame\" must be at least the frame that asked (4)"},
      {"end in the middle", {run, end, lines[1]}, ":3: a line after the end line"},
      {"long line", {run, std::string(17 << 20, 'x')}, ":2: a line longer than 16 MB, starting \"xxxxxxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = work.Path() / "case.rec";
    {
      // Every case reuses the same file, so the old content is cut. The block closes the stream,
      // which flushes it before the executable opens the file.
      std::ofstream out(file, std::ios::trunc);
      for (const std::string& l : c.lines) out << l << '\n';
    }
    lc::test::Exit e = Lastcircle("--replay " + Quoted(file));
    // Exit 2 is a recording refused at loading; a replay that runs and finds a difference exits 1.
    EXPECT_EQ(e.code, 2) << e.output.substr(0, 400);
    EXPECT_NE(e.output.find(file.string() + c.says), std::string::npos) << e.output.substr(0, 400);
    // Matters most for the long line: of its 17825792 characters only the start may be quoted.
    EXPECT_LT(e.output.size(), 400u);
    // Only the "log" case names this path; had its option been obeyed, the file would exist.
    EXPECT_FALSE(std::filesystem::exists(stray));
  }
  // A stream without end is cut at the line limit, quickly and in little memory.
  lc::test::Exit zero = Lastcircle("--replay /dev/zero");
  EXPECT_EQ(zero.code, 2);
  EXPECT_NE(zero.output.find("/dev/zero:1: a line longer than 16 MB"), std::string::npos) << zero.output.substr(0, 400);
  EXPECT_LT(zero.output.size(), 400u);
}

}  // namespace
