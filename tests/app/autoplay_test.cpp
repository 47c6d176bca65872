// The player bot on the real game: how its finger works the movement stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "autoplay.h"
#include "content.h"
#include "fixture.h"
#include "input/Joystick.h"

namespace {

constexpr int kStickFinger = 1;  // the bot's finger for the stick
constexpr const char* kStickHandle = "PlayerCanvas/movement_btn/anaglog_btn/Handle";

// The largest deflection the movement stick reports in any frame.
class StickWatch : public eng::EngineModule {
 public:
  explicit StickWatch(eng::Engine& engine) : engine_(engine) {}
  void Render(const eng::FrameView&) override {
    eng::SceneObject* handle = engine_.Find(kStickHandle);
    auto* stick = handle ? handle->GetComponent<Joystick>() : nullptr;
    if (!stick) return;
    largest = std::max({largest, std::abs(stick->GetHorizontal()), std::abs(stick->GetVertical())});
  }
  float largest = 0;

 private:
  eng::Engine& engine_;
};

class AutoplayTest : public lc::test::EngineTest {};

// A press and a move of the stick finger injected after the same frame reach the game in one
// frame, where the press lands where the finger moved to, beside the handle, and the stick
// never moves. The bot presses on the handle, pushes in a later frame, and the stick
// deflects.
TEST_F(AutoplayTest, PressesTheStickBeforePushingItAndMovesIt) {
  content::Options options;
  options.switchHost = options.ipLookupHost = "http://127.0.0.1:1";  // nothing listens: refused at once
  content::RegisterAll(engine(), options);
  engine().Clock().Set(app::kAutoplayClock);
  struct Touch {
    uint64_t afterFrame;
    eng::InputEvent::Kind kind;
  };
  std::vector<Touch> touches;
  engine().GetInput().SetObserver([&](const eng::InputEvent& e) {
    using K = eng::InputEvent::Kind;
    if (e.id == kStickFinger && (e.kind == K::TouchDown || e.kind == K::TouchMove || e.kind == K::TouchUp))
      touches.push_back({engine().FrameCount(), e.kind});
  });
  auto& watch = engine().AddModule<StickWatch>(engine());
  ASSERT_TRUE(engine().LoadScene(0));

  std::ostringstream out;
  app::AutoplayOptions play;
  play.seed = 3;
  play.matchLimitSeconds = 60;  // the descent and the first steps on the ground
  EXPECT_EQ(app::Autoplay(engine(), out, play).Run(), 0) << out.str();

  int presses = 0, pushes = 0;
  for (size_t i = 0; i < touches.size(); ++i) {
    if (touches[i].kind == eng::InputEvent::Kind::TouchMove) ++pushes;
    if (touches[i].kind != eng::InputEvent::Kind::TouchDown) continue;
    ++presses;
    for (size_t j = i + 1; j < touches.size() && touches[j].afterFrame == touches[i].afterFrame; ++j)
      EXPECT_NE(touches[j].kind, eng::InputEvent::Kind::TouchMove)
          << "the stick pressed and pushed in the frame after frame " << touches[i].afterFrame;
  }
  EXPECT_GT(presses, 0) << out.str();
  EXPECT_GT(pushes, 0) << out.str();
  EXPECT_GT(watch.largest, 0.5f) << "the stick never deflected; " << out.str();
}

// A stored balance below zero: the bot watches rewarded videos until it can start a match,
// and when a bound of videos is not enough, its last line says so with the balance it reached.
TEST_F(AutoplayTest, APowerBalanceBelowZeroIsToppedUpOrTheLineSaysWhereItStopped) {
  struct Case {
    int stored;
    int exit;
    const char* says;  // the line that ends the run, or a match's line
  };
  const Case cases[] = {{-5, 0, "match 1: "},
                        {-1000, 1, "autoplay: stuck: the powers are at -980 after 20 rewarded videos\n"}};
  for (const Case& c : cases) {
    Restart();
    content::Options options;
    options.switchHost = options.ipLookupHost = "http://127.0.0.1:1";
    content::RegisterAll(engine(), options);
    engine().Clock().Set(app::kAutoplayClock);
    // Stored today, so the day's refill does not replace the balance.
    engine().GetSettings().SetInt("Powers", c.stored);
    engine().GetSettings().SetString("LastPowerResetTime", engine().GetCulture().Format(app::kAutoplayClock));
    ASSERT_TRUE(engine().LoadScene(0));
    std::ostringstream out;
    app::AutoplayOptions play;
    play.matchLimitSeconds = 5;
    EXPECT_EQ(app::Autoplay(engine(), out, play).Run(), c.exit) << c.stored << ": " << out.str();
    EXPECT_NE(out.str().find(c.says), std::string::npos) << c.stored << ": " << out.str();
    EXPECT_EQ(out.str().find("no power from the rewarded video"), std::string::npos) << c.stored << ": " << out.str();
  }
}

}  // namespace
