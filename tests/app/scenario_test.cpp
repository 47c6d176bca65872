// The scenario language: parsing and checking before anything runs, and how commands meet
// frames.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/published.h"
#include "fixture.h"
#include "scenario.h"

namespace {

TEST(ScenarioParse, WordsQuotesAndEscapes) {
  auto w = app::SplitWords(R"(expect text "Background/Coins Text" "a \"b\" \\ c\nd" "")");
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, (std::vector<std::string>{"expect", "text", "Background/Coins Text", "a \"b\" \\ c\nd", ""}));
  // An open quote or an unknown escape gives no words at all, rather than those read so far.
  EXPECT_FALSE(app::SplitWords(R"(expect log "open)"));
  EXPECT_FALSE(app::SplitWords(R"(expect log "bad \q escape")"));
}

TEST(ScenarioParse, RejectsMalformedLinesNamingThem) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each error starts with the name passed in, here "s", and the line: "frames 1\nfly\n" fails at
  // s:2 because its first line is good. The texts are searched for, so they may stop before the
  // end of the message.
  for (auto c : {Case{"frames 1\nfly\n", "s:2: unknown command 'fly'"},
                 Case{"frames -1\n", "s:1: 'frames' argument 1 must be a whole number"},
                 Case{"host policy 5 sometimes\n", "s:1: 'host policy' argument 2 must be ok, fail"},
                 Case{"clock \"2026-13-01 00:00:00\"\n", "s:1: 'clock' argument 1 must be a date-time"},
                 Case{"expect scene\n", "s:1: 'expect scene' takes 1 argument(s), got 0"},
                 Case{"touch down 1 abc 5\n", "s:1: 'touch down' takes ID X Y"}, Case{"touch up 1 5 abc\n", "s:1: 'touch up' argument 3 must be a number"},
                 Case{"expect wonder x\n", "s:1: unknown command 'expect wonder'"}}) {
    std::string error;
    EXPECT_FALSE(app::ParseScenario(c.text, "s", error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  auto ok = app::ParseScenario("# comment\n\n  frames 2\nexpect sent 101 102 105\ntouch up 2 Canvas/Stick\n", "s", error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->commands.size(), 3u);
  EXPECT_EQ(ok->commands[1].name, "expect sent");
  EXPECT_EQ(ok->commands[1].line, 4);
}

// An empty optional means the text is refused. No sign +, no space, no hex, and a point needs
// digits on both sides.
TEST(ScenarioParse, OneNumberGrammarForEveryArgument) {
  struct Case {
    const char* text;
    std::optional<double> number;  // as a number from -1e10 to 1e10
    std::optional<int64_t> integer;  // as a 32-bit integer
  };
  // 1e3 is a number but not an integer, though its value is whole: the integer form takes digits
  // and a minus only. 4294967401 is 2^32 + 105 and would pass for 105 if cut to 32 bits.
  for (auto c : {Case{"0", 0, 0}, Case{"42", 42, 42}, Case{"-7", -7, -7}, Case{"0.5", 0.5, {}}, Case{"1e3", 1000, {}},
                 Case{"-2.25E-2", -0.0225, {}}, Case{"0x10", {}, {}}, Case{" 1", {}, {}}, Case{"1 ", {}, {}},
                 Case{"+1", {}, {}}, Case{"", {}, {}}, Case{"-", {}, {}}, Case{".5", {}, {}}, Case{"1.", {}, {}},
                 Case{"1e", {}, {}}, Case{"inf", {}, {}}, Case{"nan", {}, {}}, Case{"1e999", {}, {}},
                 Case{"2147483647", 2147483647, 2147483647}, Case{"2147483648", 2147483648, {}},
                 Case{"-2147483649", -2147483649, {}}, Case{"4294967401", 4294967401, {}}}) {
    // Both sides are optionals, so a refused text equals only the empty {} and never a zero.
    EXPECT_EQ(app::ParseNumber(c.text, -1e10, 1e10), c.number) << '"' << c.text << '"';
    EXPECT_EQ(app::ParseInteger(c.text), c.integer) << '"' << c.text << '"';
  }
  // 1e300 fits a double and fails by the bounds alone, unlike 1e999 above, which no finite double
  // can hold.
  EXPECT_FALSE(app::ParseNumber("1e300", -1e10, 1e10));
  // The bounds themselves are allowed: 10 passes where 11 does not.
  EXPECT_EQ(app::ParseInteger("10", 0, 10), 10);
  EXPECT_FALSE(app::ParseInteger("11", 0, 10));
  // Several numbers in one text (QA's operations take theirs so): single spaces between,
  // each by the same grammar and bounds.
  using Numbers = std::optional<std::vector<double>>;
  EXPECT_EQ(eng::ParseNumbers("747 -620.5 1e2", -1e3, 1e3), Numbers(std::vector<double>{747, -620.5, 100}));
  EXPECT_EQ(eng::ParseNumbers("5", -1e3, 1e3), Numbers(std::vector<double>{5}));
  // One bad part refuses the whole list: in "1 2000" the 1 is fine, but 2000 is above the bound of
  // 1000.
  for (const char* bad : {"", " ", "1  2", " 1 2", "1 2 ", "1,2", "1 x", "1 2000"})
    EXPECT_EQ(eng::ParseNumbers(bad, -1e3, 1e3), std::nullopt) << '"' << bad << '"';
}

TEST(ScenarioParse, RejectsNumbersOutOfRangeAndTimesARunCannotReach) {
  struct Case {
    const char* text;
    const char* error;
  };
  // 4294967401 and 4294967397 are 2^32 + 105 and 2^32 + 101, which would turn into the plausible
  // ids 105 and 101 if cut to 32 bits. The quotes in wait " 1" carry the space into the argument;
  // without them it would only separate words.
  for (auto c : {Case{"frames 4294967295\n", "s:1: 'frames' argument 1 must be a whole number from 0 to 10000000, got"},
                 Case{"frames 0x10\n", "s:1: 'frames' argument 1 must be a whole number"},
                 Case{"frames 2\nwait 1e12\n", "s:2: 'wait' argument 1 must be a number of seconds from 0 to 86400"},
                 Case{"wait 1e300\n", "s:1: 'wait' argument 1 must be a number of seconds"},
                 Case{"wait 0x10\n", "s:1: 'wait' argument 1 must be a number of seconds"},
                 Case{"wait \" 1\"\n", "s:1: 'wait' argument 1 must be a number of seconds"},
                 Case{"until-log X 1e300\n", "s:1: 'until-log' argument 2 must be a number of seconds"},
                 Case{"host answer 4294967401 1\n", "s:1: 'host answer' argument 1 must be an integer from -2147483648"},
                 Case{"host answer 101 2147483648\n", "s:1: 'host answer' argument 2 must be an integer"},
                 Case{"expect sent 101 4294967397\n", "s:1: 'expect sent' argument 2 must be an integer"},
                 Case{"host delay 99999999999\n", "s:1: 'host delay' argument 1 must be a whole number"},
                 Case{"axis Horizontal 1e30\n", "s:1: 'axis' argument 2 must be a number from -1000000 to 1000000"}}) {
    std::string error;
    EXPECT_FALSE(app::ParseScenario(c.text, "s", error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  // Every argument sits exactly on a limit, which shows that the limits are inclusive.
  EXPECT_TRUE(app::ParseScenario("frames 10000000\nwait 86400\nuntil-log X 86400\nhost answer -2147483648 2147483647\n", "s",
                                 error))
      << error;
}

class ScenarioRun : public lc::test::EngineTest {
 protected:
  // Each call makes a new runner, but the engine, the host and the log capture stay the same
  // within a test: objects, frame count and requests carry over from one Run() to the next.
  // Returns the runner's code, 0 when all checks hold and 1 when one fails, or 2 if the text does
  // not parse.
  int Run(const std::string& text) {
    std::string error;
    auto s = app::ParseScenario(text, "t.scenario", error);
    EXPECT_TRUE(s) << error;
    if (!s) return 2;
    // Cleared so that a test reads only the messages of its latest run.
    out.str("");
    app::ScenarioRunner runner(engine(), &host(), capture(), out, true);
    return runner.Run(*s);
  }
  std::ostringstream out;
};

// The object the scripts talk to: Say leaves a "heard ..." line in the log, and Ask sends the host
// request 105, so both kinds of check have something to find.
struct Talker : eng::Component {
  void Say(const std::string& t) { eng::Log::Info("heard " + t); }
  void Ask() { GetEngine().CurrentActivity()->Call("SendNorraMessageToPlatform", 105, std::nullopt); }
  const eng::OperationTable* Operations() const override {
    // Built once and shared by all Talkers; being static, it outlives the call that returns its
    // address.
    static const eng::OperationTable t{eng::Op("Say", &Talker::Say), eng::Op("Ask", &Talker::Ask)};
    return &t;
  }
};

TEST_F(ScenarioRun, SendIsDeliveredInTheNextFrameAndChecksRunBetweenFrames) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  // The "nolog" check comes right after the send and holds because no frame has run yet. Only
  // "frames 1" delivers the message, and then the line is there.
  EXPECT_EQ(Run("send Talker Say \"hello there\"\nexpect nolog \"heard hello\"\nframes 1\nexpect log \"heard hello there\"\n"), 0)
      << out.str();
}

TEST_F(ScenarioRun, ExpectSentIsAnOrderedSubsequenceSinceTheMark) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  // The same request satisfies "expect sent" before the mark and "expect notsent" after it, so the
  // mark moves the point from which requests are looked at.
  EXPECT_EQ(Run("send Talker Ask\nframes 1\nexpect sent 105\nmark\nexpect notsent 105\n"), 0) << out.str();
  EXPECT_EQ(Run("send Talker Ask\nframes 1\nexpect sent 105 101\n"), 1);
  // The first run's mark let go of its request: only this run's is left.
  EXPECT_NE(out.str().find("t.scenario:3: expected the host to have received 101 in order; received [105]"),
            std::string::npos)
      << out.str();
}

TEST_F(ScenarioRun, AMarkLetsGoOfTheLinesAndRequestsBeforeIt) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  EXPECT_EQ(Run("send Talker Ask\nsend Talker Say old\nframes 1\nmark\nsend Talker Ask\nsend Talker Say new\nframes 1\n"
                "expect sent 105\nexpect log \"heard new\"\nexpect nolog \"heard old\"\n"),
            0)
      << out.str();
  EXPECT_FALSE(capture().Contains("heard old"));  // gone from memory, not only skipped
  // First() is above zero because earlier lines were dropped: positions keep counting from the
  // start of the log rather than from the mark.
  EXPECT_GT(capture().First(), 0u);
  EXPECT_EQ(host().Requests().size(), 1u);
  // The total still counts both requests, though only the one after the mark is kept.
  EXPECT_EQ(host().RequestCount(), 2u);
}

TEST_F(ScenarioRun, TheHostKeepsABoundedRecordOfRequests) {
  const size_t limit = host::StubHost::kRequestLimit;
  // Makes limit + 1 calls with ids 0 to limit. One is too many, so the oldest, id 0, is dropped
  // and id 1 is now at the front.
  for (size_t i = 0; i <= limit; ++i) host().Call("SendNorraMessageToPlatform", static_cast<int>(i), std::nullopt);
  EXPECT_EQ(host().Requests().size(), limit);
  EXPECT_EQ(host().RequestCount(), limit + 1);
  EXPECT_EQ(host().Requests().front().id, 1);
}

TEST_F(ScenarioRun, UntilLogWaitsForTheAnswerAndFailsAfterItsLimit) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  EXPECT_EQ(Run("host delay 10\nsend Talker Ask\nuntil-log never-said 0.5\n"), 1);
  EXPECT_NE(out.str().find("t.scenario:3: expected a log line containing \"never-said\" within 0.5 s"), std::string::npos);
  // The wait must end in the very frame that brings the line: the send is delivered in the next
  // frame, so exactly one is run.
  size_t f = engine().FrameCount();
  EXPECT_EQ(Run("send Talker Say \"x\"\nuntil-log \"heard x\"\n"), 0) << out.str();
  EXPECT_EQ(engine().FrameCount(), f + 1);
}

TEST_F(ScenarioRun, SettingsAndClock) {
  // No frame is asked for, so the settings and the clock have to take effect between frames. A
  // name that was never set passes "expect nosetting".
  EXPECT_EQ(Run("setting Coins 120\nsetting Name \"Li Lei\"\nexpect setting Coins 120\nexpect setting Name \"Li Lei\"\n"
                "expect nosetting Powers\nclock \"2026-12-23 08:05:09\"\n"),
            0)
      << out.str();
  EXPECT_EQ(engine().GetSettings().GetInt("Coins"), 120);
  EXPECT_EQ(engine().Clock().Now().ToIso(), "2026-12-23 08:05:09");
}

}  // namespace

namespace {

// A counter that publishes its frame count and a flag once it passes three.
struct Counter : eng::Component {
  int frames = 0;
  void OnUpdate() override { ++frames; }
  void Publish(eng::PublishedValues& out) const override {
    out.Number("frames", frames);
    // First true when frames is 4. The flag is compared as a number, 1 when set, as in "past3 =
    // 1".
    out.Flag("past3", frames > 3);
  }
};

// Operators, the number of arguments and their ranges are checked while parsing; whether the
// object or the value exists shows only in the run.
TEST(ScenarioParse, PositionAndValueCommandsAreCheckedBeforeTheRun) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The last case has six arguments: "until value" takes a path, a name, an operator, a number and
  // at most a time limit.
  for (auto c : {Case{"expect near P 1 2\n", "s:1: 'expect near' takes 5 argument(s), got 3"},
                 Case{"expect near P 1 2 x 1\n", "s:1: 'expect near' argument 4 must be a number"},
                 Case{"expect near P 1 2 3 -1\n", "s:1: 'expect near' argument 5 must be a number from 0 to 1000000"},
                 Case{"expect value P v == 1\n", "s:1: 'expect value' argument 3 must be one of = < > <= >="},
                 Case{"expect value P v < one\n", "s:1: 'expect value' argument 4 must be a number"},
                 Case{"until value P v > 1 2 3\n", "s:1: 'until value' takes 4 to 5 argument(s), got 6"}}) {
    std::string error;
    EXPECT_FALSE(app::ParseScenario(c.text, "s", error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(ScenarioRun, ValuesArePublishedComparedAndWaitedFor) {
  auto& o = engine().CreateObject("Counter");
  o.AddComponent<Counter>();
  o.GetTransform().SetPosition({1, 2, 3});
  // The object is 0.1 away from (1, 2.1, 3), within the 0.2 allowed. The wait stops at the first
  // frame in which past3 is set, the fourth; the checks after it run no frames, so frames is still
  // exactly 4 for all of them.
  EXPECT_EQ(Run("expect near Counter 1 2.1 3 0.2\n"
                "until value Counter past3 = 1 1\n"
                "expect value Counter frames = 4\n"
                "expect value Counter frames >= 4\n"
                "expect value Counter frames < 4.5\n"
                "expect value Counter past3 > 0.5\n"),
            0)
      << out.str();
  // Now the distance is 0.5, more than 0.2, and the message gives both the place found and the
  // distance.
  EXPECT_EQ(Run("expect near Counter 1 2.5 3 0.2\n"), 1);
  EXPECT_NE(out.str().find("t.scenario:1: expected Counter within 0.2 of (1, 2.5, 3); found (1, 2, 3), 0.5 away"),
            std::string::npos)
      << out.str();
  // A value that is not published fails the check and is not taken as 0. The message lists the
  // names the object does publish.
  EXPECT_EQ(Run("frames 1\nexpect value Counter speed > 1\n"), 1);
  EXPECT_NE(out.str().find("t.scenario:2: expected Counter speed > 1; the object at Counter publishes no value speed "
                           "(it publishes: frames, past3)"),
            std::string::npos)
      << out.str();
  // The counter never goes below zero, so this uses up its whole limit and reports the last value
  // it saw.
  EXPECT_EQ(Run("until value Counter frames < 0 0.5\n"), 1);
  EXPECT_NE(out.str().find("t.scenario:1: expected Counter frames < 0 within 0.5 s; last found"), std::string::npos)
      << out.str();
  // A path without an active object fails with its own message, so a mistyped path is not confused
  // with a wrong value.
  EXPECT_EQ(Run("until value Nobody frames > 0 0.1\n"), 1);
  EXPECT_NE(out.str().find("found no active object at Nobody"), std::string::npos) << out.str();
}

}  // namespace
