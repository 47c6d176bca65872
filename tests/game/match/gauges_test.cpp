// The match's additions to the kit: the participant counters, the altitude gauge, and the
// spawner's gate, companion point and death counting.
#include "KitAIMotor.h"
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitSpawnPoint.h"
#include "engine/modules/physics.h"
#include "fixture.h"
#include "match/MatchHUD.h"
#include "match/MatchSpawner.h"
#include "shell/DataItem.h"

namespace {

using namespace eng;

// Builds the smallest scene the tests share: a DataItem holding the match state, a canvas with the
// MatchHUD and its widgets, and a player with a KitMotor. Tests write to match or motor, then call
// Update or run frames, and read the result back from the widgets or the spawners.
class GaugesTest : public lc::test::EngineTest {
 protected:
  GaugesTest() {
    // Fixes the time step, so frame counts below convert to seconds: 50 frames make one second.
    engine().SetFrameDuration(0.02);
    auto& state = engine().CreateObject("DataItem");
    match = state.AddComponent<DataItem>();
    match->dete_obj1 = &engine().CreateObject("dete1");
    match->dete_obj2 = &engine().CreateObject("dete2");
    auto& canvas = engine().CreateUIObject("PlayerCanvas");
    canvas.AddComponent<Canvas>();
    hud = canvas.AddComponent<MatchHUD>();
    hud->still_obejct = &engine().CreateUIObject("still", &canvas.GetTransform());
    hud->kill_obejct = &engine().CreateUIObject("kill", &canvas.GetTransform());
    hud->stillCount_text = hud->still_obejct->AddComponent<Text>();
    hud->killedCount_text = hud->kill_obejct->AddComponent<Text>();
    hud->height_object = &engine().CreateUIObject("height", &canvas.GetTransform());
    hud->height_cursor = &engine().CreateUIObject("cursor", &hud->height_object->GetTransform());
    // x and z are deliberately not zero, so the gauge test can tell that moving the cursor leaves
    // them alone.
    hud->height_cursor->GetTransform().SetLocalPosition({7, 0, 3});
    auto& player = engine().CreateObject("Player");
    player.GetTransform().SetPosition({20, 50, 30});
    motor = player.AddComponent<kit::KitMotor>();
    match->player = &player.GetTransform();
    RunFrames(1);
  }
  // Refreshes the HUD directly, without running a frame, so the motor fields a test has just set
  // are not changed by simulation in between.
  void Update() { hud->UpdateHUD(*motor); }
  // Dereferences stillCount_text, so it must not be called while that reference is reset.
  std::string Still() { return hud->stillCount_text->text; }
  std::string Killed() { return hud->killedCount_text->text; }

  Ref<DataItem> match;
  MatchHUD* hud = nullptr;
  kit::KitMotor* motor = nullptr;
};

TEST_F(GaugesTest, CountersReadParticipantsLeftAndEliminated) {
  Update();
  EXPECT_EQ(Still(), "");  // not before the start; their first visibility is the scene's
  match->isGameStart = true;
  Update();
  EXPECT_EQ(Still(), "15");
  EXPECT_EQ(Killed(), "0");
  EXPECT_TRUE(hud->still_obejct->ActiveSelf());
  match->ai_count = 1;
  Update();
  EXPECT_EQ(Still(), "1");
  EXPECT_EQ(Killed(), "14");
  EXPECT_FLOAT_EQ(hud->killedCount, 14);

  // Without the remaining-count text the eliminated count still comes from the count.
  hud->stillCount_text.Reset();
  // A count not used before: 15 - 9 = 6, so a leftover "14" from the previous update would fail.
  match->ai_count = 9;
  Update();
  EXPECT_EQ(Killed(), "6");

  // Counts a host message drove out of range: the eliminated count stays within the match.
  struct Case {
    int32_t count;
    const char* still;
    const char* killed;
  };
  // The remaining text shows the raw count, while the eliminated one is 15 minus the count, held
  // to 0..15. INT32_MIN also catches overflow: 15 - INT32_MIN does not fit in 32 bits.
  for (Case c : {Case{INT32_MIN, "-2147483648", "15"}, Case{-3, "-3", "15"}, Case{0, "0", "15"},
                 Case{16, "16", "0"}, Case{INT32_MAX, "2147483647", "0"}}) {
    SCOPED_TRACE(c.count);
    // Binds the text again, since the step above reset it and Still() reads through it.
    hud->stillCount_text = hud->still_obejct->GetComponent<Text>();
    match->ai_count = c.count;
    Update();
    EXPECT_EQ(Still(), c.still);
    EXPECT_EQ(Killed(), c.killed);
  }

  // isGameStart is still true here, so game over has to win over it.
  match->isGameOver = true;
  Update();
  EXPECT_FALSE(hud->still_obejct->ActiveSelf());
  EXPECT_FALSE(hud->kill_obejct->ActiveSelf());
}

TEST_F(GaugesTest, TheGaugeFollowsTheGroundDistanceDuringTheDescentOnly) {
  struct Case {
    float distance, y;
  };
  motor->isFreefall = true;
  // The cursor's y is 1.2 times the distance less 101, with the distance held to 0..200: 100 gives
  // 19, 200 and 250 both give 139, 0 and -3 both give -101.
  for (Case c : {Case{100, 19}, Case{250, 139}, Case{200, 139}, Case{0, -101}, Case{-3, -101}}) {
    motor->groundDistance = c.distance;
    Update();
    EXPECT_FLOAT_EQ(hud->height_cursor->GetTransform().LocalPosition().y, c.y) << c.distance;
  }
  EXPECT_EQ(hud->height_cursor->GetTransform().LocalPosition().x, 7);
  EXPECT_EQ(hud->height_cursor->GetTransform().LocalPosition().z, 3);
  EXPECT_TRUE(hud->height_object->ActiveSelf());
  // Hands over from one flag to the other: either one keeps the gauge shown, and it hides only
  // once both are off.
  motor->isFreefall = false;
  motor->isParachute = true;
  Update();
  EXPECT_TRUE(hud->height_object->ActiveSelf());
  motor->isParachute = false;
  Update();
  EXPECT_FALSE(hud->height_object->ActiveSelf());
}

TEST_F(GaugesTest, TheSpawnerWaitsForTheStartPlacesTheCompanionAndCountsDeaths) {
  kit::SetUpLayerCollisions(PhysicsWorld::Of(engine()));
  engine().GetResources().RegisterTemplate("Test/Enemy", {"Enemy", false, [](SceneObject& o) {
                                                              o.SetTag("AI");
                                                              o.AddComponent<kit::KitAIMotor>();
                                                            }});
  auto& root = engine().CreateObject("Spawners");
  auto* enemies = root.AddComponent<MatchSpawner>();
  enemies->templatePath = "Test/Enemy";
  // Set on this spawner only; the companions' spawner keeps the default, which the last check
  // relies on.
  enemies->countDeaths = true;
  enemies->maxSpawned = 2;
  for (int i = 0; i < 2; ++i) {
    auto& p = engine().CreateObject("EnemyPoint", &root.GetTransform());
    p.GetTransform().SetPosition({10.0f * i, 0, 0});
    enemies->spawnPoints.emplace_back(p.AddComponent<kit::KitSpawnPoint>());
  }
  auto& friendsObject = engine().CreateObject("Companions");
  auto* friends = friendsObject.AddComponent<MatchSpawner>();
  friends->templatePath = "Test/Enemy";
  friends->maxSpawned = 1;
  auto& cp = engine().CreateObject("CompanionPoint", &friendsObject.GetTransform());
  auto* companionPoint = cp.AddComponent<kit::KitSpawnPoint>();
  companionPoint->isCompanionSpawnWithPlayer = true;
  friends->spawnPoints.emplace_back(companionPoint);

  // Two seconds, longer than the 51 frames that suffice after the start, so the zero counts show
  // the gate holding and not a spawn delay still running.
  RunFrames(100);
  EXPECT_EQ(enemies->spawnedCount, 0);
  EXPECT_EQ(friends->spawnedCount, 0);
  match->isGameStart = true;
  motor->Body().SetKinematic(true);  // the player holds still
  // Puts the player back at a known place after those frames, because the companion point is
  // compared exactly: it ends one unit above, at y 51.
  motor->GetTransform().SetPosition({20, 50, 30});
  RunFrames(51);
  // Asserted, as spawnedObjects[0] is indexed below.
  ASSERT_EQ(enemies->spawnedCount, 2);
  EXPECT_EQ(friends->spawnedCount, 1);
  EXPECT_EQ(companionPoint->GetTransform().Position(), Vec3(20, 51, 30));
  // Spawning leaves the count alone; only deaths lower it.
  EXPECT_EQ(match->ai_count, 15);

  kit::KitDamage kill;
  kill.damageValue = 1000;
  enemies->spawnedObjects[0]->GetComponent<kit::KitAIMotor>()->TakeDamage(kill);
  friends->spawnedObjects[0]->GetComponent<kit::KitAIMotor>()->TakeDamage(kill);
  // Two characters took the blow but the count drops by one, 15 to 14; it would be 13 if the
  // companion's death counted.
  EXPECT_EQ(match->ai_count, 14);  // companions are not counted
}

}  // namespace
