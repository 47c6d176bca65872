// The kit input's frame: its event first, movement and button polls unless locked, the
// camera step always; bindings, the camera's states and pull-in, the HUD and the inventory.
#include "KitAnimatorStates.h"
#include "KitItemManager.h"
#include "kit_fixture.h"

namespace {

using namespace lc::test;

// Character() leaves the kit input in `input`, and the test drives it through fake sources. Only
// the stick and the look area are assigned by hand; the button source is left for the input to
// find, which is what the first check covers.
TEST_F(KitTest, ButtonsActOnEveryFrameTheyAreSeenAndALockStopsMovementButNotTheCamera) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  kit::KitCamera& cam = Camera();
  auto& panel = engine().CreateObject("Panel");
  FakeButtons& buttons = *panel.AddComponent<FakeButtons>();
  FakeStick& stick = *panel.AddComponent<FakeStick>();
  FakeStick& look = *panel.AddComponent<FakeStick>();
  input->moveStick = &stick;
  input->lookArea = &look;
  RunFrames(10);
  EXPECT_EQ(input->buttonSource.Get(), &buttons) << "the scene's button source is found at start";
  EXPECT_EQ(cam.target.Get(), &m.GetTransform()) << "the camera follows the character by default";

  // FakeButtons reports a name as pressed for as long as it is set, not just at the press. Three
  // frames toggle sprint on, off and on again, so an odd count is needed for isSprinting to end up
  // true.
  buttons.pressed = "Sprint";
  RunFrames(3);
  EXPECT_TRUE(m.isSprinting) << "three frames, three toggles";
  buttons.pressed = "Crouch";
  RunFrames(1);
  EXPECT_TRUE(m.isCrouching);
  EXPECT_FALSE(m.isSprinting);
  // Crouch is still held here, so it acts for a second frame before Jump takes its place.
  RunFrames(1);
  buttons.pressed = "Jump";
  // The mark is taken before the frame runs, so HasLog looks only at what this jump writes.
  size_t mark = Mark();
  RunFrames(1);
  EXPECT_TRUE(m.isJumping);
  EXPECT_TRUE(HasLog("跳跃", mark));
  // Without the release, Jump would be seen again in each of the next frames. Sixty frames of 0.02
  // s give the character 1.2 s to land before positions are compared.
  buttons.pressed.clear();
  RunFrames(60);

  // The event runs before the input: a lock set there counts in the same frame.
  input->onUpdate.Subscribe({this, "lock"}, [&] { input->SetLockAllInput(true); });
  stick.v = 1;
  look.h = 5;
  look.v = 2;
  // Both angles are read before the ten frames: 10 x 5 adds 50 to the yaw, and 10 x 2 takes 20 off
  // the pitch, because looking up lowers it.
  float yaw = cam.lerpYaw, pitch = cam.lerpPitch;
  eng::Vec3 from = m.GetTransform().Position();
  RunFrames(10);
  EXPECT_LT(glm::length(m.GetTransform().Position() - from), 0.05f);
  EXPECT_FLOAT_EQ(input->MoveV(), 1) << "the axes still read while locked";
  EXPECT_NEAR(cam.lerpYaw, yaw + 50, 1e-3f) << "per-frame deltas in degrees, also while locked";
  EXPECT_NEAR(cam.lerpPitch, pitch - 20, 1e-3f);

  // The subscription has to go first. Left in place, it would lock the input again at the start of
  // the next frame and undo the unlock below.
  input->onUpdate.Clear();
  input->SetLockAllInput(false);
  // With the look area at rest the yaw stays put, so the walk can be compared with a single camera
  // direction.
  look.h = look.v = 0;
  RunFrames(30);
  eng::Vec3 dir = m.GetTransform().Position() - from;
  // Only the yaw enters the rotation, so the camera's pitch cannot tilt the expected direction. A
  // dot product above 0.95 allows about 18 degrees of error.
  eng::Vec3 camForward = eng::math::Euler(0, cam.lerpYaw, 0) * eng::Vec3(0, 0, 1);
  EXPECT_GT(glm::dot(eng::math::Normalized({dir.x, 0, dir.z}), camForward), 0.95f) << "movement follows the camera";
}

TEST_F(KitTest, KeyboardNamesReadKeysAndOnScreenNamesReadNothing) {
  kit::KitInputBinding space{"Space", "Triggers", "Triggers"};
  kit::KitInputBinding mobileOnly{"", "A", "A"};
  // Both on-screen names are held down in the virtual input, so the false results for mobileOnly
  // show that the binding does not read them from there.
  engine().GetVirtualInput().PressButton("Triggers");
  engine().GetVirtualInput().PressButton("A");
  engine().GetInput().SetKey("Space", true);
  RunFrames(1);
  EXPECT_TRUE(space.GetButtonDown());
  EXPECT_TRUE(space.GetButton());
  EXPECT_FALSE(mobileOnly.GetButtonDown());
  EXPECT_FALSE(mobileOnly.GetButton());
  // The key is still held in this second frame, which separates the press itself from the held
  // state.
  RunFrames(1);
  EXPECT_FALSE(space.GetButtonDown()) << "down only in the frame it went down";
  EXPECT_TRUE(space.GetButton());
}

TEST_F(KitTest, CameraStatesComeFromTheAssetChangeAndPullIn) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  kit::KitCamera& cam = Camera();
  RunFrames(5);
  EXPECT_NEAR(cam.CurrentDistance(), 3.5f, 1e-3f);
  // The camera is measured from a pivot 1.6 above the character's feet. It sits 3.5 away along one
  // direction and 0.4 at right angles to it, so the straight distance is sqrt(12.25 + 0.16), about
  // 3.52.
  EXPECT_NEAR(glm::length(cam.GetTransform().Position() - (m.GetTransform().Position() + eng::Vec3(0, 1.6f, 0))),
              std::sqrt(3.5f * 3.5f + 0.4f * 0.4f), 0.05f);

  // Passing false skips the easing, so the full distance of 7 is there after one frame. ResetState
  // below does ease and gets 200 frames, 4 s, to settle.
  cam.ChangeState("Parachute", false);
  RunFrames(1);
  EXPECT_EQ(cam.CurrentStateName(), "Parachute");
  EXPECT_NEAR(cam.CurrentDistance(), 7, 1e-3f);
  cam.ResetState();
  RunFrames(1);
  EXPECT_GT(cam.CurrentDistance(), 3.5f) << "a smooth change eases";
  RunFrames(200);
  EXPECT_NEAR(cam.CurrentDistance(), 3.5f, 0.01f);

  // A wall behind the character pulls the camera in.
  cam.lerpPitch = 0;
  // Yaw 0 looks along +z, which puts the camera on the -z side of the character, where the wall
  // goes up.
  cam.lerpYaw = 0;
  // The wall's near face is at 48 + 0.25 = 48.25, only 1.75 behind the character at z = 50. An
  // unhindered camera would sit near 46.5, on the far side of it.
  Wall({50, 1, 48}, {10, 6, 0.5f});
  RunFrames(2);
  EXPECT_LT(cam.CurrentDistance(), 2);
  EXPECT_GT(cam.GetTransform().Position().z, 48.25f);

  // A negative vertical step raises the pitch, so this one would take it from 0 to 500 if the
  // limit did not stop it at 60.
  cam.RotateCamera(0, -500);
  EXPECT_FLOAT_EQ(cam.lerpPitch, 60) << "the pitch keeps the state's limits";
  size_t mark = Mark();
  cam.ChangeState("NoSuchState");
  EXPECT_TRUE(HasLog("no camera state named NoSuchState", mark));
}

// Runs the kit with an asset folder that holds nothing, so that lookups of the camera and animator
// assets fail.
class KitMissingAssetsTest : public KitTest {
 protected:
  // The folder list is changed before Restart so that the restarted engine uses it. The frame
  // length set by the base constructor came before the restart and is therefore set again.
  KitMissingAssetsTest() {
    config.assetFolders = {emptyAssets.Path()};
    Restart();
    engine().SetFrameDuration(0.02);
  }
  // As a member it is constructed before the constructor's body runs, so its path is already valid
  // there.
  TempDir emptyAssets;
};

TEST_F(KitMissingAssetsTest, MissingCameraAndAnimatorAssetsAreNamedAndTheDefaultsServe) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  kit::KitCamera& cam = Camera();
  RunFrames(3);
  EXPECT_TRUE(HasLog("camera states asset KitCameraStates is missing or malformed"));
  EXPECT_TRUE(HasLog("animator asset KitCharacterAnimator is missing or malformed"));
  // An immediate change shows in CurrentStateName at once, with no frame in between.
  cam.ChangeState("Freefall", false);
  EXPECT_EQ(cam.CurrentStateName(), "Freefall");
  EXPECT_TRUE(m.Anim()->HasState("OpenParachute"));
  EXPECT_TRUE(m.Anim()->HasState("Parachute"));
}

TEST_F(KitTest, TheHudFollowsHealthFlashesOnDamageAndTellsOfDeathOnce) {
  Ground();
  engine().BeginBuild();
  auto& canvas = engine().CreateUIObject("PlayerCanvas");
  canvas.AddComponent<eng::Canvas>();
  auto* hud = canvas.AddComponent<kit::KitHUD>();
  auto& health = engine().CreateUIObject("Health", &canvas.GetTransform());
  hud->healthSlider = health.AddComponent<eng::Slider>();
  auto& flash = engine().CreateUIObject("Flash", &canvas.GetTransform());
  hud->damageImage = flash.AddComponent<eng::Image>();
  auto& text = engine().CreateUIObject("FadeText", &canvas.GetTransform());
  hud->fadeText = text.AddComponent<eng::Text>();
  // The text starts hidden, so finding it active later proves that the HUD switched it on.
  text.SetActive(false);
  engine().EndBuild();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  // Nothing assigns input->hud in this test; the input has to find the HUD by itself once the
  // canvas hangs below the character.
  canvas.GetTransform().SetParent(&m.GetTransform());
  RunFrames(2);
  EXPECT_EQ(input->hud.Get(), hud);

  m.TakeDamage({30, {}, true, "Bullet"});
  RunFrames(1);
  EXPECT_FLOAT_EQ(hud->healthSlider->Value(), 70);
  EXPECT_GT(hud->damageImage->color.a, 0.3f);
  // Thirty frames are 0.6 s. The comparison is exact, so the flash must end at an alpha of 0 and
  // not merely come close.
  RunFrames(30);
  EXPECT_EQ(hud->damageImage->color.a, 0);

  // Only 70 health is left, so this hit kills.
  m.TakeDamage({100, {}, true, "Bullet"});
  RunFrames(1);
  EXPECT_TRUE(text.ActiveSelf());
  EXPECT_EQ(hud->fadeText->text, "You are Dead!");
  RunFrames(200);
  EXPECT_FALSE(text.ActiveSelf()) << "the text fades away";
}

TEST_F(KitTest, TheInventoryIsClosedWhileDisabledAndEquipsItsStartWeaponWhenEnabled) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  auto& holder = engine().CreateObject("KitItemManager", &m.GetTransform());
  auto* items = holder.AddComponent<kit::KitItemManager>();
  items->startWeaponId = 3002;
  // Disabled before the first frame, the inventory must not equip its start weapon yet.
  items->SetEnabled(false);
  input->itemManager = items;
  int equipped = 0, unequipped = 0;
  items->onEquipWeapon.Subscribe({this, "eq"}, [&](int id) { equipped = id; });
  items->onUnequipWeapon.Subscribe({this, "uneq"}, [&] { ++unequipped; });
  RunFrames(2);
  EXPECT_FALSE(items->EquipWeapon(1001));
  // The button stays held for the rest of the test, so shots can begin as soon as the inventory
  // opens, without a new press.
  engine().GetInput().SetMouseButton(0, true);
  RunFrames(2);
  EXPECT_EQ(input->shotsFired, 0) << "no shots while the inventory is closed";

  items->SetEnabled(true);
  RunFrames(2);
  EXPECT_EQ(equipped, 3002);
  EXPECT_GT(input->shotsFired, 0);
  // The event is raised inside the call, so the count is checked without running a frame.
  items->UnequipWeapon();
  EXPECT_EQ(unequipped, 1);
  // A kit lookup by type finds the subclass.
  EXPECT_EQ(holder.GetComponentInParent<kit::KitInput>(), input);
}

}  // namespace
