// Weapons, factions, AI characters and the spawner on a real physics world.
#include <fstream>

#include "KitAIController.h"
#include "KitAIMotor.h"
#include "KitAISpawner.h"
#include "KitCharacterGrid.h"
#include "KitItemManager.h"
#include "KitSpawnPoint.h"
#include "KitWeapon.h"
#include "engine/published.h"
#include "kit_fixture.h"

namespace {

using namespace lc::test;
using namespace kit;

// The zone seam by hand: everything beyond x = `edge` hurts.
struct FakeZone : eng::Component, DamageZone {
  float edge = 1e9f;
  bool Hurts(eng::Vec3 p) const override { return p.x > edge; }
};

class CombatTest : public KitTest {
 protected:
  CombatTest() {
    engine().GetResources().RegisterTemplate("Test/Enemy", {"Enemy", false, [](eng::SceneObject& o) {
                                                              o.SetTag("AI");
                                                              o.AddComponent<KitAIMotor>();
                                                              o.AddComponent<KitWeapon>()->weaponId = 2;
                                                              o.AddComponent<KitAIController>();
                                                            }});
  }
  KitAIMotor& AI(eng::Vec3 at, KitFaction faction = KitFaction::Enemy, float yaw = 0) {
    eng::ObjectRef o = engine().Instantiate("Test/Enemy");
    o->GetTransform().SetPosition(at);
    o->GetTransform().SetEulerAngles({0, yaw, 0});
    auto* m = o->GetComponent<KitAIMotor>();
    m->faction = faction;
    return *m;
  }
  // The player with an item manager that hands out `weaponId` when it runs.
  KitMotor& ArmedPlayer(eng::Vec3 at, int weaponId = 1, bool enabled = true) {
    KitMotor& m = Character(at);
    auto& items = engine().CreateObject("Items", &m.GetTransform());
    manager = items.AddComponent<KitItemManager>();
    manager->startWeaponId = weaponId;
    manager->SetEnabled(enabled);
    weapon = items.AddComponent<KitWeapon>();
    input->itemManager = manager;
    return m;
  }
  static void Disarm(KitAIMotor& ai) { ai.GetComponent<KitAIController>()->SetEnabled(false); }
  KitItemManager* manager = nullptr;
  KitWeapon* weapon = nullptr;
};

TEST_F(CombatTest, TheWeaponsAssetAndAnUnknownWeapon) {
  auto shipped = LoadWeapons(engine().GetResources(), "KitWeapons");
  ASSERT_TRUE(shipped);
  ASSERT_GE(shipped->size(), 2u);
  EXPECT_EQ((*shipped)[0].id, 1);
  EXPECT_FALSE(LoadWeapons(engine().GetResources(), "NoSuchWeapons"));
  EXPECT_TRUE(HasLog("weapons asset NoSuchWeapons is missing or malformed"));

  auto& o = engine().CreateObject("Gun");
  auto* gun = o.AddComponent<KitWeapon>();
  EXPECT_FALSE(gun->Equip(8));
  EXPECT_TRUE(HasLog("no weapon 8 in KitWeapons"));
  EXPECT_FALSE(gun->CanFire());
}

TEST_F(CombatTest, APlayersShotsFollowTheClipTheIntervalAndTheReload) {
  Ground();
  KitMotor& player = ArmedPlayer({50, 0, 40});
  KitAIMotor& enemy = AI({50, 0, 46});
  enemy.maxHealth = enemy.currentHealth = 10000;
  Disarm(enemy);
  RunFrames(2);
  ASSERT_TRUE(manager->HasWeapon());
  ASSERT_TRUE(weapon->Ready());
  const KitWeaponData& rifle = weapon->Data();
  EXPECT_EQ(weapon->ammo, rifle.clip);

  // One fire-now call a frame for a second: shots at the fire interval, not every call.
  int calls = 50;
  for (int i = 0; i < calls; ++i) {
    input->Shoot();
    RunFrames(1);
  }
  int expected = static_cast<int>(calls * 0.02f / rifle.fireInterval);
  EXPECT_NEAR(weapon->shots, expected, 1);
  EXPECT_EQ(input->shotsFired, calls);
  EXPECT_EQ(weapon->ammo, rifle.clip - weapon->shots);
  // Straight ahead without a camera, with the rifle's spread: most rounds hit at 6 units.
  EXPECT_LT(enemy.currentHealth, 10000 - rifle.damage * weapon->shots * 0.5f);

  // Emptying the clip reloads over the reload time; meanwhile nothing fires.
  while (weapon->ammo > 0) {
    input->Shoot();
    RunFrames(1);
  }
  EXPECT_TRUE(weapon->reloading);
  int shots = weapon->shots;
  RunFrames(static_cast<int>(rifle.reloadTime / 0.02f) - 5);
  input->Shoot();
  EXPECT_EQ(weapon->shots, shots);
  RunFrames(10);
  EXPECT_FALSE(weapon->reloading);
  EXPECT_EQ(weapon->ammo, rifle.clip);
  // "Reload" with a part-empty clip reloads too.
  input->Shoot();
  EXPECT_EQ(weapon->ammo, rifle.clip - 1);
  input->Reload();
  EXPECT_TRUE(weapon->reloading);
  (void)player;
}

// Reloads take what the reserve holds, a part-filled clip when it runs short, and nothing
// once it is empty: the trigger then only clicks. A weapon without a reserve figure (the AI's)
// reloads for ever.
TEST_F(CombatTest, ReloadsComeFromTheReserveUntilItRunsOut) {
  TempDir dir;
  std::ofstream(dir.Path() / "KitWeapons.json")
      << R"({"weapons": [{"id": 1, "clip": 5, "reserve": 7, "fireInterval": 0.05, "reloadTime": 0.2},
                         {"id": 2, "clip": 3, "fireInterval": 0.05, "reloadTime": 0.2}]})";
  engine().GetResources().SetAssetFolders({dir.Path()});
  Ground();
  ArmedPlayer({50, 0, 40});
  RunFrames(2);
  ASSERT_TRUE(weapon->Ready());
  auto& readout = engine().CreateUIObject("Ammo");
  weapon->ammoText = readout.AddComponent<eng::Text>();
  auto empty = [&](KitWeapon& w) {
    for (int i = 0; i < 200 && w.ammo > 0; ++i) {
      input->Shoot();
      RunFrames(1);
    }
  };
  auto reloaded = [&](KitWeapon& w) { return RunUntil([&] { return !w.reloading; }, 100); };
  struct Step {
    int ammo, reserve;
    const char* text;
  };
  for (Step want : {Step{5, 2, "5 / 2"}, Step{2, 0, "2 / 0"}}) {
    SCOPED_TRACE(want.text);
    empty(*weapon);
    ASSERT_TRUE(weapon->reloading);
    ASSERT_TRUE(reloaded(*weapon));
    EXPECT_EQ(weapon->ammo, want.ammo);
    EXPECT_EQ(weapon->reserve, want.reserve);
    EXPECT_EQ(weapon->ammoText->text, want.text);
  }
  empty(*weapon);
  EXPECT_FALSE(weapon->reloading) << "nothing left to reload";
  input->Reload();
  EXPECT_FALSE(weapon->reloading);
  int shots = weapon->shots;
  for (int i = 0; i < 20; ++i) {
    input->Shoot();
    RunFrames(1);
  }
  EXPECT_EQ(weapon->shots, shots);
  EXPECT_EQ(weapon->ammoText->text, "0 / 0");
  EXPECT_EQ(eng::ReadPublished(weapon->Object(), "reserve")->value, 0);

  auto& gun = *engine().CreateObject("Gun").AddComponent<KitWeapon>();
  ASSERT_TRUE(gun.Equip(2));
  EXPECT_EQ(gun.reserve, -1);
  KitMotor& shooter = Character({60, 0, 40});
  for (int round = 0; round < 3; ++round) {
    while (gun.ammo > 0) {
      gun.Fire(shooter, {60, 1.4f, 40}, {0, 0, 1}, 0);
      RunFrames(3);
    }
    ASSERT_TRUE(reloaded(gun));
    EXPECT_EQ(gun.ammo, 3);
  }
}

// "Aim" narrows the view to the aiming state's, "Scope" further; letting go returns to the
// default; unarmed, neither changes the view.
TEST_F(CombatTest, AimAndScopeNarrowTheFieldOfViewOnlyWithAWeapon) {
  Ground();
  KitCamera& cam = Camera();
  KitMotor& player = ArmedPlayer({50, 0, 40}, 1, false);
  cam.SetTarget(&player.GetTransform());
  FakeButtons& buttons = *player.Object().AddComponent<FakeButtons>();
  input->buttonSource = &buttons;
  auto fov = [&] { return cam.GetComponent<eng::Camera>()->fieldOfView; };
  RunFrames(60);
  const float wide = fov();
  EXPECT_NEAR(wide, 60, 0.5f);

  buttons.pressed = "Scope";  // no weapon yet
  RunFrames(60);
  EXPECT_NEAR(fov(), wide, 0.5f);
  EXPECT_EQ(cam.CurrentStateName(), "Default");

  manager->SetEnabled(true);
  RunFrames(60);
  EXPECT_EQ(cam.CurrentStateName(), "Scope");
  const float scoped = fov();
  buttons.pressed = "Aim";
  RunFrames(60);
  EXPECT_EQ(cam.CurrentStateName(), "Aiming");
  const float aimed = fov();
  EXPECT_LT(scoped, aimed - 10);
  EXPECT_LT(aimed, wide - 10);
  buttons.pressed.clear();
  RunFrames(60);
  EXPECT_EQ(cam.CurrentStateName(), "Default");
  EXPECT_NEAR(fov(), wide, 0.5f);
}

TEST_F(CombatTest, NoWeaponNoShotAndAlliesAreNeverHurt) {
  Ground();
  ArmedPlayer({50, 0, 40}, 1, /*enabled=*/false);
  KitAIMotor& companion = AI({50, 0, 50}, KitFaction::Ally);
  Disarm(companion);
  RunFrames(2);
  input->Shoot();
  EXPECT_EQ(weapon->shots, 0);  // the inventory is still off
  manager->SetEnabled(true);
  RunFrames(1);
  for (int i = 0; i < 30; ++i) {
    input->Shoot();
    RunFrames(1);
  }
  EXPECT_GT(weapon->shots, 0);
  EXPECT_FLOAT_EQ(companion.currentHealth, 100);
  EXPECT_EQ(FactionOf(*motor), KitFaction::Ally);

  // An enemy's rounds do not hurt other enemies either.
  KitAIMotor& a = AI({20, 0, 20});
  KitAIMotor& b = AI({20, 0, 30});
  Disarm(a);
  Disarm(b);
  RunFrames(1);
  KitWeapon& gun = *a.GetComponent<KitWeapon>();
  KitShot shot = gun.Fire(a, {20, 1.2f, 20}, {0, 0, 1}, 0);
  EXPECT_TRUE(shot.fired);
  EXPECT_TRUE(shot.hit);
  EXPECT_EQ(shot.target, nullptr);
  EXPECT_FLOAT_EQ(b.currentHealth, 100);
}

TEST_F(CombatTest, AnAIWithAClearViewChasesAndHitsButNotThroughAWall) {
  Ground();
  KitMotor& player = Character({30, 0, 30});
  player.currentHealth = 10000;  // outlasts the ten seconds of fire below
  KitAIMotor& seeing = AI({30, 0, 62});  // 32 away: in sight, out of attack range
  KitAIMotor& blind = AI({80, 0, 30});
  Wall({72, 2, 50}, {1, 4, 100});  // between the second one and the player, all along
  RunFrames(10);
  auto* c1 = seeing.GetComponent<KitAIController>();
  auto* c2 = blind.GetComponent<KitAIController>();
  EXPECT_TRUE(c1->CanSee(player));
  EXPECT_FALSE(c2->CanSee(player));
  RunFrames(500);  // ten seconds
  EXPECT_EQ(c1->target.Get(), &player);
  EXPECT_LT(seeing.GetTransform().Position().z, 62 - 3);  // it came closer
  EXPECT_LT(player.currentHealth, 10000);
  EXPECT_NE(c2->target.Get(), &player);
  EXPECT_EQ(c2->state, KitAIController::State::Roam);
}

TEST_F(CombatTest, ADeadAIStopsRaisesItsDeathOnceAndLeavesTheScene) {
  Ground();
  KitAIMotor& ai = AI({50, 0, 50});
  int deaths = 0;
  ai.onDead.Subscribe({this, "count"}, [&] { ++deaths; });
  RunFrames(5);
  KitDamage d;
  d.damageValue = 150;
  ai.TakeDamage(d);
  ai.TakeDamage(d);
  EXPECT_EQ(deaths, 1);
  eng::ObjectRef ref(&ai.Object());
  eng::Vec3 at = ai.GetTransform().Position();
  RunFrames(100);  // two seconds: still there, not moving
  ASSERT_TRUE(ref);
  EXPECT_EQ(ai.GetTransform().Position(), at);
  EXPECT_EQ(ai.GetComponent<KitAIController>()->state, KitAIController::State::Dead);
  RunFrames(60);
  EXPECT_FALSE(ref);
  EXPECT_EQ(deaths, 1);
}

TEST_F(CombatTest, AIsFeelTheZoneAtMostOnceASecondAndHeadBackIn) {
  Ground();
  auto& zoneObject = engine().CreateObject("Zone");
  auto* zone = zoneObject.AddComponent<FakeZone>();
  zone->edge = 60;
  KitAIMotor& ai = AI({70, 0, 50});
  ai.zoneObjectName = "Zone";
  Disarm(ai);  // standing still outside
  RunFrames(1);
  RunFrames(50 * 4);  // four seconds of game time
  EXPECT_NEAR(ai.currentHealth, 100 - 0.5f * 5, 0.01f);  // at 0, 1, 2, 3, 4 s
  // Outside with nothing to chase it walks back in (without a guide: to a spot that is safe).
  ai.GetComponent<KitAIController>()->SetEnabled(true);
  RunFrames(50 * 6);
  EXPECT_LT(ai.GetTransform().Position().x, 60.5f);
  float health = ai.currentHealth;
  RunFrames(100);
  EXPECT_FLOAT_EQ(ai.currentHealth, health);
}

// A spawner whose gate the test opens.
struct GatedSpawner : KitAISpawner {
  bool open = false;
  int runs = 0;
  bool BeforeSpawn(std::vector<KitSpawnPoint*>& valid) override {
    ++runs;
    if (!open || valid.empty()) return false;
    valid.front()->MoveToPlayer(player);
    return true;
  }
  eng::Transform* player = nullptr;
};

TEST_F(CombatTest, TheSpawnerRunsUntilItsQuotaAndMovesOnlyTheFirstValidCompanionPoint) {
  Ground();
  auto& root = engine().CreateObject("Spawner");
  auto* spawner = root.AddComponent<GatedSpawner>();
  spawner->templatePath = "Test/Enemy";
  spawner->maxSpawned = 3;
  std::vector<KitSpawnPoint*> points;
  for (int i = 0; i < 4; ++i) {
    auto& p = engine().CreateObject("Point" + std::to_string(i), &root.GetTransform());
    p.GetTransform().SetPosition({10.0f + i * 10, 0, 10});
    points.push_back(p.AddComponent<KitSpawnPoint>());
    spawner->spawnPoints.emplace_back(points.back());
  }
  points[0]->Object().SetActive(false);  // not valid: the second point is the first valid one
  points[1]->isCompanionSpawnWithPlayer = true;
  points[2]->isCompanionSpawnWithPlayer = true;
  auto& player = engine().CreateObject("Player");
  player.GetTransform().SetPosition({40, 5, 40});
  spawner->player = &player.GetTransform();
  int spawned = 0;
  spawner->onSpawn.Subscribe({this, "count"}, [&](KitCharacter&) { ++spawned; });

  RunFrames(60);  // runs before the gate opens spawn nothing, and the routine goes on
  EXPECT_GE(spawner->runs, 2);
  EXPECT_EQ(spawned, 0);
  spawner->open = true;
  RunFrames(50);
  EXPECT_EQ(spawned, 3);
  EXPECT_EQ(points[1]->GetTransform().Position(), eng::Vec3(40, 6, 40));
  EXPECT_EQ(points[2]->GetTransform().Position(), eng::Vec3(30, 0, 10));  // not first: stays
  EXPECT_FALSE(points[1]->IsValid());  // holding a live character
  EXPECT_EQ(engine().FindAllWithTag("AI").size(), 3u);
  int runs = spawner->runs;
  RunFrames(200);
  EXPECT_EQ(spawner->runs, runs);  // quota reached: the routine ended
  EXPECT_EQ(spawned, 3);

  points[3]->isCompanionSpawnWithPlayer = false;
  points[3]->MoveToPlayer(&player.GetTransform());
  EXPECT_EQ(points[3]->GetTransform().Position(), eng::Vec3(40, 0, 10));  // no flag, no move
}

TEST_F(CombatTest, AISpawnedCharactersPublishTheirHealthAndSide) {
  KitAIMotor& ai = AI({1, 0, 1});
  RunFrames(1);
  auto value = eng::ReadPublished(ai.Object(), "currentHealth");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->value, 100);
  EXPECT_EQ(eng::ReadPublished(ai.Object(), "enemy")->value, 1);
  EXPECT_EQ(eng::ReadPublished(ai.Object(), "ammo")->value, ai.GetComponent<KitWeapon>()->Data().clip);
}

}  // namespace

namespace {

// The grid the AI searches for targets answers what a walk of every character would, in the
// same order, also for characters that moved a little since it was made, and forgets the
// destroyed.
TEST_F(CombatTest, TheCharacterGridFindsWhatAWalkFinds) {
  eng::Random random(11);
  std::vector<KitAIMotor*> all;
  for (int i = 0; i < 300; ++i) {
    KitAIMotor& ai = AI({random.Range(-400.0f, 600.0f), 0, random.Range(-300.0f, 700.0f)});
    Disarm(ai);
    all.push_back(&ai);
  }
  RunFrames(1);
  auto walk = [&](eng::Vec3 at, float r) {
    std::vector<KitCharacter*> out;
    for (KitCharacter* c : engine().FindObjectsOfType<KitCharacter>())
      if (glm::length(c->GetTransform().Position() - at) <= r) out.push_back(c);
    return out;
  };
  auto grid = [&](eng::Vec3 at, float r) {
    std::vector<KitCharacter*> out;
    for (KitCharacter* c : KitCharacterGrid::Of(engine()).Near(at, r))
      if (glm::length(c->GetTransform().Position() - at) <= r) out.push_back(c);
    return out;
  };
  for (int i = 0; i < 50; ++i) {
    eng::Vec3 at{random.Range(-500.0f, 700.0f), 0, random.Range(-400.0f, 800.0f)};
    float r = random.Range(1.0f, 120.0f);
    EXPECT_EQ(grid(at, r), walk(at, r)) << i;
  }
  // Moved after the grid was made in this frame: still found while within the slack.
  eng::Vec3 from = all[0]->GetTransform().Position();
  all[0]->GetTransform().SetPosition(from + eng::Vec3(KitCharacterGrid::kSlack * 0.9f, 0, 0));
  EXPECT_EQ(grid(all[0]->GetTransform().Position(), 1), walk(all[0]->GetTransform().Position(), 1));
  engine().Destroy(all[1]->Object());
  RunFrames(1);
  for (KitCharacter* c : KitCharacterGrid::Of(engine()).Near(from, 2000)) EXPECT_NE(c, static_cast<KitCharacter*>(all[1]));
  EXPECT_EQ(KitCharacterGrid::Of(engine()).Near(from, 2000).size(), all.size() - 1);
}

}  // namespace
