// Matches of other sizes: the player and participants - 1 enemies spread over the zone, the
// counters, the published count and the end of the match following the number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KitAIMotor.h"
#include "KitDamage.h"
#include "content.h"
#include "engine/modules/physics.h"
#include "engine/ui.h"
#include "fixture.h"
#include "island.h"
#include "match/PlaneController.h"
#include "shell/DataItem.h"

namespace lc::test {
namespace {

class ParticipantsTest : public EngineTest {
 protected:
  // The match from the menu with `participants`, the jump taken, run until the fight starts.
  void StartMatch(int participants) {
    content::Options options;
    options.participants = participants;
    content::RegisterAll(engine(), options);
    engine().LoadScene(1);
    RunFrames(1);
    engine().LoadScene(2);
    RunFrames(1);
    if (auto* title = engine().Find("StartUI")) title->SetActive(false);
    engine().Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
    ASSERT_TRUE(RunUntil([] { return DataItem::Instance && DataItem::Instance->isGameStart; }, 6000));
    RunSeconds(1.5);  // the spawners' next run (once a second)
  }
  std::vector<kit::KitAIMotor*> LiveEnemies() {
    std::vector<kit::KitAIMotor*> out;
    for (kit::KitAIMotor* ai : engine().FindObjectsOfType<kit::KitAIMotor>())
      if (!ai->isDead && ai->faction == kit::KitFaction::Enemy) out.push_back(ai);
    return out;
  }
  std::string Text(const char* path) { return engine().Find(path)->GetComponent<eng::Text>()->text; }
  void Kill(kit::KitAIMotor& ai) {
    kit::KitDamage damage;
    damage.damageValue = 1000;
    damage.damageType = "Bullet";
    ai.TakeDamage(damage);
  }
};

TEST_F(ParticipantsTest, EveryoneIsSpawnedCountedAndShown) {
  for (int n : {15, 100}) {
    SCOPED_TRACE("participants " + std::to_string(n));
    Restart();
    StartMatch(n);
    std::vector<kit::KitAIMotor*> enemies = LiveEnemies();
    ASSERT_EQ(enemies.size(), static_cast<size_t>(n - 1));
    EXPECT_EQ(DataItem::Instance->ai_count, n);
    EXPECT_EQ(Text("stillCount_text"), std::to_string(n));
    EXPECT_EQ(Text("killedCount_text"), "0");
    // On land, inside the zone's first circle, and nobody on top of another.
    for (size_t i = 0; i < enemies.size(); ++i) {
      eng::Vec3 p = enemies[i]->GetTransform().Position();
      EXPECT_GT(p.y, content::kSeaLevel) << i;
      EXPECT_LT(std::hypot(p.x - content::kLandingFlat.x, p.z - content::kLandingFlat.z), 420) << i;
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(glm::length(p - enemies[j]->GetTransform().Position()), 1.0f) << i << " and " << j;
    }
    Kill(*enemies.front());
    RunFrames(2);
    EXPECT_EQ(DataItem::Instance->ai_count, n - 1);
    EXPECT_EQ(Text("stillCount_text"), std::to_string(n - 1));
    EXPECT_EQ(Text("killedCount_text"), "1");
  }
}

TEST_F(ParticipantsTest, TheSmallestMatchIsWonWithItsOneEnemy) {
  StartMatch(2);
  std::vector<kit::KitAIMotor*> enemies = LiveEnemies();
  ASSERT_EQ(enemies.size(), 1u);
  EXPECT_EQ(Text("stillCount_text"), "2");
  Kill(*enemies.front());
  RunFrames(3);
  EXPECT_EQ(DataItem::Instance->matchEnd, DataItem::MatchEnd::LastOneStanding);
}

}  // namespace
}  // namespace lc::test
