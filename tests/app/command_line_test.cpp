// Numbers on the command line: the scenario language's decimal grammar and a stated bound for
// every numeric option, one short line and exit 2 when broken. Through the real executable.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "lastcircle_process.h"

namespace {

using lc::test::Lastcircle;

// One run of the program: what follows the shared options on its command line, and the exit code
// and text it must give. A row with code 2 is also held to a single short line of output.
struct Case {
  std::string args;
  int code;
  // Matched as a substring, so a row can stop before the part of a message that it leaves open,
  // such as where a long value is cut.
  std::string says;  // part of the output
};

// Each row starts the program once. The checks are EXPECTs, so a failing row does not keep the
// later ones from running.
TEST(CommandLineNumbers, DecimalOnlyWithinBoundsInOneShortLine) {
  lc::test::TempDir data;
  // The trailing space matters, as rows append their options directly. The quotes keep a path with
  // spaces in one piece.
  const std::string run = "--headless --data-dir '" + data.Path().string() + "' ";
  // Far longer than the 20 digits of the largest 64-bit number; it serves both as a value and as
  // the tail of an unknown option's name.
  const std::string huge(10000, '9');
  const Case cases[] = {
      // Read as decimal: leading zeros are not octal.
      {run + "--seconds 0 --seed 010", 0, "random seed 10\n"},
      {run + "--seconds 0.5 --frame-rate 30 --seed 18446744073709551615", 0, "random seed 18446744073709551615"},
      {run + "--matches 0x2", 2, "--matches: wants an integer from 1 to 100000, got \"0x2\""},
      {run + "--width 010 --height 0x10", 2, "--height: wants an integer from 1 to 4320, got \"0x10\""},
      {run + "--width 16384 --height 16384", 2, "--width: wants an integer from 1 to 7680, got \"16384\""},
      {run + "--at 99999999999999999999", 2, "--at: wants an integer from 1 to 10000000"},
      {run + "--at 0", 2, "--at: wants an integer from 1 to 10000000, got \"0\""},
      {run + "--seed -1", 2, "--seed: wants an integer from 0 to 18446744073709551615, got \"-1\""},
      {run + "--seed 18446744073709551616", 2, "--seed: wants an integer from 0 to 18446744073709551615"},
      {run + "--match-limit nan", 2, "--match-limit: wants a number from 1 to 86400, got \"nan\""},
      {run + "--seconds nan", 2, "--seconds: wants a number from 0 to 86400, got \"nan\""},
      {run + "--seconds 1e300", 2, "--seconds: wants a number from 0 to 86400, got \"1e300\""},
      {run + "--seconds +5", 2, "--seconds: wants a number from 0 to 86400, got \"+5\""},
      {run + "--seconds -1", 2, "--seconds: wants a number"},
      {run + "--frame-rate 1e3", 2, "--frame-rate: wants an integer from 1 to 1000, got \"1e3\""},
      {run + "--channel 2147483648", 2, "--channel: wants an integer from -2147483648 to 2147483647"},
      {run + "--font-index -1", 2, "--font-index: wants an integer from 0 to 65535"},
      {run + "--render-scale 0.2", 2, "--render-scale: wants a number from 0.25 to 1, got \"0.2\""},
      {run + "--render-scale 0.5 --seconds 0", 0, "random seed 1"},
      {run + "--seconds 0 --participants 100", 0, "random seed 1"},
      {run + "--participants 101", 2, "--participants: wants an integer from 2 to 100, got \"101\""},
      {run + "--participants 1", 2, "--participants: wants an integer from 2 to 100, got \"1\""},
      {run + "--participants 0x10", 2, "--participants: wants an integer from 2 to 100, got \"0x10\""},
      {run + "--scene ' 1'", 2, "--scene: wants an integer from 0 to 2147483647, got \" 1\""},
      {run + "--at " + huge, 2, "--at: wants an integer from 1 to 10000000, got \"9999"},
      {run + "--no-such-option" + huge, 2, "lastcircle: "},
  };
  for (const Case& c : cases) {
    // Cut because two rows carry 10000 digits, which would bury the failure message.
    SCOPED_TRACE(c.args.substr(0, 200));
    lc::test::Exit e = Lastcircle(c.args);
    EXPECT_EQ(e.code, c.code) << e.output.substr(0, 500);
    EXPECT_NE(e.output.find(c.says), std::string::npos) << e.output.substr(0, 500);
    // Only refusals are held to one line; the first newline must be the last character, so a
    // missing newline or a second line fails.
    if (c.code == 2) {
      // One short line, whatever the value's length.
      EXPECT_EQ(e.output.find('\n'), e.output.size() - 1) << e.output.substr(0, 500);
      // With the 10000-digit rows, this holds only if the message shortens what it quotes.
      EXPECT_LT(e.output.size(), 240u) << e.output.substr(0, 500);
    }
  }
}

}  // namespace
