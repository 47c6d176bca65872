// The scenario language: parsing and checking before anything runs, and how commands meet
// frames.
#include <gtest/gtest.h>

#include <sstream>

#include "fixture.h"
#include "scenario.h"

namespace {

TEST(ScenarioParse, WordsQuotesAndEscapes) {
  auto w = app::SplitWords(R"(expect text "Background/Coins Text" "a \"b\" \\ c\nd" "")");
  ASSERT_TRUE(w);
  EXPECT_EQ(*w, (std::vector<std::string>{"expect", "text", "Background/Coins Text", "a \"b\" \\ c\nd", ""}));
  EXPECT_FALSE(app::SplitWords(R"(expect log "open)"));
  EXPECT_FALSE(app::SplitWords(R"(expect log "bad \q escape")"));
}

TEST(ScenarioParse, RejectsMalformedLinesNamingThem) {
  struct Case {
    const char* text;
    const char* error;
  };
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

class ScenarioRun : public lc::test::EngineTest {
 protected:
  int Run(const std::string& text) {
    std::string error;
    auto s = app::ParseScenario(text, "t.scenario", error);
    EXPECT_TRUE(s) << error;
    if (!s) return 2;
    out.str("");
    app::ScenarioRunner runner(engine(), &host(), capture(), out, true);
    return runner.Run(*s);
  }
  std::ostringstream out;
};

struct Talker : eng::Component {
  void Say(const std::string& t) { eng::Log::Info("heard " + t); }
  void Ask() { GetEngine().CurrentActivity()->Call("SendNorraMessageToPlatform", 105, std::nullopt); }
  const eng::OperationTable* Operations() const override {
    static const eng::OperationTable t{eng::Op("Say", &Talker::Say), eng::Op("Ask", &Talker::Ask)};
    return &t;
  }
};

TEST_F(ScenarioRun, SendIsDeliveredInTheNextFrameAndChecksRunBetweenFrames) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  EXPECT_EQ(Run("send Talker Say \"hello there\"\nexpect nolog \"heard hello\"\nframes 1\nexpect log \"heard hello there\"\n"), 0)
      << out.str();
}

TEST_F(ScenarioRun, ExpectSentIsAnOrderedSubsequenceSinceTheMark) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  EXPECT_EQ(Run("send Talker Ask\nframes 1\nexpect sent 105\nmark\nexpect notsent 105\n"), 0) << out.str();
  EXPECT_EQ(Run("send Talker Ask\nframes 1\nexpect sent 105 101\n"), 1);
  EXPECT_NE(out.str().find("t.scenario:3: expected the host to have received 101 in order; received [105 105]"),
            std::string::npos)
      << out.str();
}

TEST_F(ScenarioRun, UntilLogWaitsForTheAnswerAndFailsAfterItsLimit) {
  engine().CreateObject("Talker").AddComponent<Talker>();
  EXPECT_EQ(Run("host delay 10\nsend Talker Ask\nuntil-log never-said 0.5\n"), 1);
  EXPECT_NE(out.str().find("t.scenario:3: expected a log line containing \"never-said\" within 0.5 s"), std::string::npos);
  size_t f = engine().FrameCount();
  EXPECT_EQ(Run("send Talker Say \"x\"\nuntil-log \"heard x\"\n"), 0) << out.str();
  EXPECT_EQ(engine().FrameCount(), f + 1);
}

TEST_F(ScenarioRun, SettingsAndClock) {
  EXPECT_EQ(Run("setting Coins 120\nsetting Name \"Li Lei\"\nexpect setting Coins 120\nexpect setting Name \"Li Lei\"\n"
                "expect nosetting Powers\nclock \"2026-12-23 08:05:09\"\n"),
            0)
      << out.str();
  EXPECT_EQ(engine().GetSettings().GetInt("Coins"), 120);
  EXPECT_EQ(engine().Clock().Now().ToIso(), "2026-12-23 08:05:09");
}

}  // namespace
