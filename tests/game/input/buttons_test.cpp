// The named simulated buttons and their companions, pressed through real widgets.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "KitShooterInput.h"
#include "input/AmmoDisplayTransform.h"
#include "input/ButtonDownEvent.h"
#include "input/HandlerSimulation.h"
#include "input/InputSimulation.h"
#include "input/vButtonOnOFF.h"
#include "input_fixture.h"

using namespace eng;

namespace {

// The names the table holds before any press. They must match its keys exactly, since looking up
// any other name logs a message.
const char* const kNames[] = {"Action", "Shoot", "Car", "Jump", "Sprint", "Reload", "Crouch", "Aim", "Parachute", "Scope"};

// Polls one name once a frame, as the character's input steps do, and toggles on every
// frame it sees the flag, as the sprint toggle does.
struct Poller : Component {
  std::string name;
  std::vector<std::pair<double, bool>> polls;  // (time, flag)
  int toggles = 0;
  bool sprinting = false;
  void OnUpdate() override {
    bool down = InputSimulation::GetButtonState(name);
    polls.emplace_back(GetEngine().Time(), down);
    if (down) {
      sprinting = !sprinting;
      ++toggles;
    }
  }
  int TrueCount() const {
    int n = 0;
    for (auto& p : polls) n += p.second;
    return n;
  }
};

// Overriding Shoot replaces the real shot with a counter, so the test sees just how often the fire
// area calls it.
struct CountingShooter : kit::KitShooterInput {
  int shots = 0;
  void Shoot() override { ++shots; }
};

class ButtonsTest : public lc::test::TouchTest {
 protected:
  // Base classes are built before members are initialized, so engine() is ready when this runs.
  InputSimulation* sim = engine().CreateObject("InputSimulation").AddComponent<InputSimulation>();

  Poller* Poll(const std::string& name) {
    auto* p = engine().CreateObject("Poller" + name).AddComponent<Poller>();
    p->name = name;
    return p;
  }
  // A HUD button whose click runs `press`.
  void HudButton(const std::string& name, Vec2 pos, std::function<void()> press) {
    Widget(name, pos, {120, 120}).AddComponent<Button>()->onClick.AddPersistentListener(std::move(press));
  }
};

TEST_F(ButtonsTest, TheTenNamesStartReleasedAndAnUnknownNameIsLogged) {
  // No frame has run yet: adding the component is enough to set Instance and fill the table.
  EXPECT_EQ(InputSimulation::Instance.Get(), sim);
  EXPECT_EQ(InputSimulation::buttonStates.size(), 10u);
  for (const char* name : kNames) EXPECT_FALSE(InputSimulation::GetButtonState(name)) << name;
  // Has to come before the misspelt look-up below, which writes this very message.
  EXPECT_TRUE(NoLog("no button named"));
  EXPECT_FALSE(InputSimulation::GetButtonState("jump"));  // names are case-sensitive
  EXPECT_TRUE(HasLog("InputSimulation: no button named \"jump\""));
  sim->SetButtonDownStay("jump");  // a misspelt press adds the name
  EXPECT_TRUE(InputSimulation::GetButtonState("jump"));
}

TEST_F(ButtonsTest, ATapIsSeenByThePollersOfExactlyOneFrame) {
  HudButton("Jump", {0, 0}, [this] { sim->SetButtonDown("Jump"); });
  auto* poller = Poll("Jump");
  // Two frames with the button up come first, so the single true poll counted below must come from
  // the tap.
  RunFrames(2);
  ASSERT_TRUE(Tap("Canvas/Jump"));
  RunFrames(10);
  EXPECT_EQ(poller->TrueCount(), 1);
  EXPECT_FALSE(InputSimulation::GetButtonState("Jump"));
}

TEST_F(ButtonsTest, ALongPressHoldsForEveryPollWithinThreeTenthsOfASecond) {
  HudButton("Sprint", {0, 0}, [this] { sim->SetButtonDown_long("Sprint"); });
  auto* poller = Poll("Sprint");
  ASSERT_TRUE(Tap("Canvas/Sprint"));
  double pressedAt = engine().Time();  // the click lands in the tap's second frame
  RunFrames(40);
  for (auto& [time, down] : poller->polls) {
    // Polls up to the moment of the press are left out, as they may have run before the click in
    // that same frame.
    if (time <= pressedAt) continue;
    // The small allowance absorbs rounding in the summed frame times: the eighteenth poll falls at
    // 0.3 s and must still read true, the nineteenth at about 0.317 s must not.
    EXPECT_EQ(down, time - pressedAt <= 0.3 + 1e-6) << "poll at " << time - pressedAt << " s";
  }
  EXPECT_EQ(poller->TrueCount(), 18);  // 0.3 s at 60 frames a second
  // One long press flips the poller's sprint state on each of the 18 frames, not once; as 18 is
  // even, it ends where it began.
  EXPECT_EQ(poller->toggles, poller->TrueCount());
}

TEST_F(ButtonsTest, AStayPressHoldsUntilItsReleaseButAnEarlierTimedReleaseStillLands) {
  auto* poller = Poll("Shoot");
  sim->SetButtonDownStay("Shoot");
  RunSeconds(2);
  sim->SetButtonUp("Shoot");
  RunFrames(3);
  ASSERT_GE(poller->polls.size(), 120u);
  // The last three polls are skipped because they belong to the frames run around and after the
  // release. The two seconds before it supply at least 120 polls, each of which must read true.
  for (size_t i = 0; i + 3 < poller->polls.size(); ++i) EXPECT_TRUE(poller->polls[i].second) << "poll " << i;
  EXPECT_FALSE(poller->polls.back().second);

  // A long press at 0 and a hold of the same name at 0.1 s: the long press's release at
  // 0.3 s clears the hold too.
  double start = engine().Time();
  sim->SetButtonDown_long("Aim");
  RunSeconds(0.1);
  sim->SetButtonDownStay("Aim");
  // The checks at 0.28 s and 0.32 s sit on either side of the long press's release. Counted from
  // the later hold at 0.1 s, 0.3 s would not be up until 0.4 s, so the second check shows which
  // press the release belongs to.
  RunUntil([&] { return engine().Time() - start >= 0.28; });
  EXPECT_TRUE(InputSimulation::GetButtonState("Aim"));
  RunUntil([&] { return engine().Time() - start >= 0.32; });
  EXPECT_FALSE(InputSimulation::GetButtonState("Aim"));
}

TEST_F(ButtonsTest, APausedGameKeepsAPendingTapDown) {
  // The release waits on scaled game time, which stands still at scale 0, so thirty frames pass
  // without it. Once the scale is back at 1, two frames are enough.
  engine().SetTimeScale(0);
  sim->SetButtonDown("Parachute");
  RunFrames(30);
  EXPECT_TRUE(InputSimulation::GetButtonState("Parachute"));
  engine().SetTimeScale(1);
  RunFrames(2);
  EXPECT_FALSE(InputSimulation::GetButtonState("Parachute"));
}

TEST_F(ButtonsTest, ASecondLoadOfTheSceneStartsWithEveryFlagReleased) {
  engine().RegisterScene(7, "Buttons", [](Engine& e) { e.CreateObject("InputSimulation").AddComponent<InputSimulation>(); });
  ASSERT_TRUE(engine().LoadScene(7));
  RunFrames(1);
  // This handle follows the component of the first load and turns false once the second load has
  // destroyed it, which shows that the flags were reset by a new component.
  auto first = InputSimulation::Instance;
  // The flag table is static and so isn't destroyed with the scene. Custom is not one of the ten
  // names, so its absence after the reload shows that the table was refilled and not merely set to
  // false.
  for (const char* name : {"Shoot", "Crouch", "Custom"}) InputSimulation::Instance->SetButtonDownStay(name);
  // Leaves a timed release pending across the reload, next to the holds that have none.
  InputSimulation::Instance->SetButtonDown_long("Jump");
  ASSERT_TRUE(engine().LoadScene(7));
  RunFrames(1);
  EXPECT_FALSE(first);
  ASSERT_TRUE(InputSimulation::Instance);
  EXPECT_EQ(InputSimulation::buttonStates.size(), 10u);
  EXPECT_EQ(InputSimulation::buttonStates.count("Custom"), 0u);
  for (const char* name : kNames) EXPECT_FALSE(InputSimulation::GetButtonState(name)) << name;
}

TEST_F(ButtonsTest, EachDragOverTheFireAreaFiresOneShotAndAStillFingerNone) {
  auto* shooter = engine().CreateObject("Player").AddComponent<CountingShooter>();
  auto& area = Widget("Fire", {600, -200}, {300, 300});
  area.AddComponent<ButtonDownEvent>()->input = shooter;
  Vec2 c = Rect(area).ScreenCenter();
  // The press and five still frames must fire nothing: shots come from movement, not from the
  // finger being down.
  Down(3, c);
  RunFrames(5);
  EXPECT_EQ(shooter->shots, 0);
  for (int i = 1; i <= 4; ++i) {
    // The offsets are 6, 12, 18 and 24 pixels, one a frame, so four drags give four shots. The
    // finger is later lifted at 24, where it already is, so the release adds no movement.
    Move(3, c + Vec2(6.0f * i, 0));
    RunFrames(1);
  }
  RunFrames(5);
  EXPECT_EQ(shooter->shots, 4);
  Up(3, c + Vec2(24, 0));
  RunFrames(2);
  EXPECT_EQ(shooter->shots, 4);
  // A tap without movement fires nothing either.
  ASSERT_TRUE(Tap("Canvas/Fire"));
  EXPECT_EQ(shooter->shots, 4);
}

TEST_F(ButtonsTest, TheAmmoReadOutMovesTwoSecondsLaterOrHidesItsIcon) {
  auto& readout = Widget("AmmoDisplay", {0, 0}, {200, 60});
  auto& primary = Widget("PrimaryAmmo", {0, 0}, {50, 50}, &readout.GetTransform());
  auto& icon = Widget("AmmoImage", {0, 0}, {50, 50}, &readout.GetTransform());
  auto* ammo = readout.AddComponent<AmmoDisplayTransform>();
  ammo->rectTransform = &Rect(readout);
  ammo->primaryAmmo = &primary;
  ammo->ammoImage = &icon;
  Rect(readout).SetAnchoredPosition({10, 20});

  ammo->SetPositionLeft();
  // 1.9 s and then 0.2 s more put one check on each side of the two-second delay.
  RunSeconds(1.9);
  EXPECT_EQ(Rect(readout).AnchoredPosition(), Vec2(10, 20));
  RunSeconds(0.2);
  EXPECT_EQ(Rect(readout).AnchoredPosition(), Vec2(-486, 62.5f));

  ammo->SetPositionRight();
  RunSeconds(2.1);
  EXPECT_EQ(Rect(readout).AnchoredPosition(), Vec2(-380, 62.5f));
  EXPECT_TRUE(icon.ActiveSelf());

  // With the primary ammo object inactive, the delayed call hides the icon instead of moving the
  // read-out. Setting the position back to (10, 20) first makes it visible that no move took
  // place.
  primary.SetActive(false);
  Rect(readout).SetAnchoredPosition({10, 20});
  ammo->SetPositionRight();
  RunSeconds(1.9);
  EXPECT_TRUE(icon.ActiveSelf());
  RunSeconds(0.2);
  EXPECT_FALSE(icon.ActiveSelf());
  EXPECT_EQ(Rect(readout).AnchoredPosition(), Vec2(10, 20));
}

TEST_F(ButtonsTest, VirtualButtonsArePressedByNameAndToggledByTheOnOffWidget) {
  auto& registry = engine().GetVirtualInput();
  auto* handler = engine().CreateObject("HandlerSimulation").AddComponent<HandlerSimulation>();
  EXPECT_EQ(HandlerSimulation::Instance.Get(), handler);
  size_t mark = Mark();
  HandlerSimulation::Instance->SetDownState("Cancel");
  EXPECT_TRUE(registry.GetButton("Cancel"));
  // The press writes the button's name as the first log entry after the mark.
  EXPECT_EQ(capture().Entries()[mark].text, "Cancel");
  HandlerSimulation::Instance->SetUpState("Cancel");
  EXPECT_FALSE(registry.GetButton("Cancel"));

  auto& widget = Widget("Toggle", {0, 0}, {100, 100});
  auto* toggle = widget.AddComponent<vButtonOnOFF>();
  toggle->Name = "Triggers";
  // The click always calls SetDownState; the widget decides from isInUse whether that presses or
  // releases, so taps alternate between the two.
  widget.AddComponent<Button>()->onClick.AddPersistentListener([toggle] { toggle->SetDownState(); });
  ASSERT_TRUE(Tap("Canvas/Toggle"));
  EXPECT_TRUE(registry.GetButton("Triggers"));
  EXPECT_TRUE(toggle->isInUse);
  ASSERT_TRUE(Tap("Canvas/Toggle"));
  EXPECT_FALSE(registry.GetButton("Triggers"));
  EXPECT_FALSE(toggle->isInUse);
  ASSERT_TRUE(Tap("Canvas/Toggle"));
  // The third tap left the button pressed and isInUse true. SetUpState releases the button in the
  // registry only, so from here the two disagree.
  toggle->SetUpState();  // a release leaves the widget's own state alone
  EXPECT_FALSE(registry.GetButton("Triggers"));
  EXPECT_TRUE(toggle->isInUse);
}

}  // namespace
