// The car summon: the "Car" button's prompt, the rewarded video through the stub host, and
// the car put down beside the player.
#include <gtest/gtest.h>

#include "../shell/shell_fixture.h"
#include "KitMotor.h"
#include "engine/modules/physics.h"
#include "input/InputSimulation.h"
#include "match_cars.h"
#include "shell/PromptWnd.h"
#include "shell_templates.h"
#include "vehicle/MatchPlayerInput.h"
#include "vehicle/VehicleController.h"

using namespace eng;

namespace {

// Follows a car summon from button to landing: "Car" opens a prompt, its confirm button asks the
// host for a video, and the answer decides whether the parked, inactive car appears beside the
// player. The tests give that answer themselves with host().Answer, 1 for watched and 0 for
// refused, so they control what happens before, after and without a reward. AskForCar is the
// shared first half and must come before Answer.
constexpr int kVideo = 105;  // OPPO's rewarded video

class SummonTest : public shelltest::ShellTest {
 protected:
  SummonTest() {
    content::RegisterShellTemplates(engine());
    content::CreatePromptLayer(engine());
    AddAdvertService();
    host().SetPolicy(5, host::Policy{host::PolicyKind::Never});
    auto& app = engine().CreateObject("GameApp");
    app.AddComponent<GameApp>()->SetEnabled(false);

    auto& ground = engine().CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    // The box is 1 high and centred at -0.5, which puts its top at y = 0.
    ground.AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    auto& root = engine().CreateObject("InputRoot");
    buttons = root.AddComponent<InputSimulation>();

    player = &engine().CreateObject("Player");
    player->SetTag("Player");
    player->GetTransform().SetPosition({10, 0.05f, 20});
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    auto* body = player->AddComponent<Rigidbody>();
    body->SetMass(70);
    // This body is moved by physics, unlike a kinematic one, and would tip over on its capsule if
    // it could rotate.
    body->SetFreezeRotation(true);
    input = player->AddComponent<MatchPlayerInput>();
    player->AddComponent<kit::KitMotor>();
    auto& tpCamera = engine().CreateObject("KitCamera");

    auto& driveButton = content::BuildDriveButton(engine(), *buttons);
    // Built far from the player and turned by 45 degrees, so a summon has to change both position
    // and rotation to pass.
    content::DrivableCar rig = content::BuildDrivableCar(engine(), "SummonCar", {-50, 1.2f, -50}, 45,
                                                         {player, &tpCamera, &driveButton, {}});
    car = &rig.car->Object();
    // Switched off only after it is built; the summon has to activate it.
    car->SetActive(false);
    input->carObject = car;
    RunSeconds(1);
  }

  void TearDown() override {
    // The flag drops the base class's teardown altogether, so set it only where a log about a
    // destroyed object is expected.
    if (!rewardAfterTheEnd) ShellTest::TearDown();
  }

  PromptWnd* ShownPrompt() {
    // Returns the first window found, or null when there is none, so callers check before reading
    // its texts.
    for (auto* w : engine().FindObjectsOfType<PromptWnd>()) return w;
    return nullptr;
  }
  // "Car" pressed, then the prompt's confirm; the video request goes to the host.
  void AskForCar() {
    buttons->SetButtonDown("Car");
    RunFrames(2);
    ASSERT_NE(ShownPrompt(), nullptr);
    EXPECT_EQ(ShownPrompt()->titleText->text, "提示");
    EXPECT_EQ(ShownPrompt()->contentText->text, "要观看广告来召唤载具吗？");
    ASSERT_TRUE(Tap("PromptWnd/ConfirmBtn"));
  }

  InputSimulation* buttons = nullptr;
  SceneObject* player = nullptr;
  MatchPlayerInput* input = nullptr;
  SceneObject* car = nullptr;
  bool rewardAfterTheEnd = false;  // then the missing object is the expected outcome
};

TEST_F(SummonTest, AWatchedVideoPutsTheCarUprightBesideThePlayer) {
  AskForCar();
  RunFrames(3);
  EXPECT_FALSE(car->ActiveSelf());  // not before the reward
  host().Answer(kVideo, 1);
  RunFrames(1);
  ASSERT_TRUE(car->ActiveSelf());
  Vec3 p = player->GetTransform().Position();
  // With the player near (10, 0.05, 20) the car belongs near (7, 3.05, 23). It starts in the air
  // and falls, so the check comes one frame after the answer, within 0.05.
  EXPECT_LT(glm::length(car->GetTransform().Position() - (p + Vec3(-3, 3, 3))), 0.05f);
  EXPECT_LT(math::Angle(car->GetTransform().Rotation(), math::Identity()), 0.5f);
  // It lands and stands parked, its drive volume ready.
  RunSeconds(3);
  EXPECT_LT(glm::length(car->GetComponent<Rigidbody>()->Velocity()), 0.05f);
  EXPECT_FALSE(car->GetComponent<VehicleController>()->Enabled());
  // An up vector with y above 0.99 is less than about 8 degrees from vertical.
  EXPECT_GT(car->GetTransform().Up().y, 0.99f);

  // Summoned again elsewhere: the same car moves.
  player->GetComponent<Rigidbody>()->MovePosition({40, 0.05f, 40});
  RunFrames(5);
  AskForCar();
  host().Answer(kVideo, 1);
  RunFrames(1);
  // Read again after the move, as the car must follow the player's present place: near (40, 0.05,
  // 40) it belongs near (37, 3.05, 43).
  p = player->GetTransform().Position();
  EXPECT_LT(glm::length(car->GetTransform().Position() - (p + Vec3(-3, 3, 3))), 0.05f);
  EXPECT_EQ(engine().FindObjectsOfType<MatchPlayerInput>().size(), 1u);
}

TEST_F(SummonTest, ARefusedVideoSummonsNothing) {
  AskForCar();
  host().Answer(kVideo, 0);
  RunFrames(3);
  EXPECT_FALSE(car->ActiveSelf());
}

TEST_F(SummonTest, CarHeldOverSeveralFramesRefillsOneWindowAndOneVideoBringsTheCar) {
  buttons->SetButtonDownStay("Car");
  RunFrames(3);
  buttons->SetButtonUp("Car");
  RunFrames(1);
  // Three frames of holding must leave one window, not three; otherwise a single confirm would not
  // clear the screen.
  EXPECT_EQ(engine().FindObjectsOfType<PromptWnd>(true).size(), 1u);
  ASSERT_TRUE(Tap("PromptWnd/ConfirmBtn"));
  EXPECT_EQ(ShownPrompt(), nullptr);
  host().Answer(kVideo, 1);
  RunFrames(1);
  EXPECT_TRUE(car->ActiveSelf());
}

TEST_F(SummonTest, LockedInputOffersNoPrompt) {
  input->SetLockAllInput(true);
  buttons->SetButtonDown("Car");
  RunFrames(2);
  EXPECT_EQ(ShownPrompt(), nullptr);
}

TEST_F(SummonTest, ARewardAfterTheMatchIsGoneMovesNothing) {
  rewardAfterTheEnd = true;
  AskForCar();
  engine().Destroy(*player);
  engine().Destroy(*car);
  // Lets the destruction take effect before the answer arrives, while the video request is still
  // open.
  RunFrames(1);
  size_t mark = Mark();
  host().Answer(kVideo, 1);
  RunFrames(2);
  // The late reward has to end in a logged message about the destroyed object, with the engine
  // still able to step.
  EXPECT_TRUE(HasLog("destroyed", mark));
}

}  // namespace
