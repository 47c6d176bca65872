// An AI body steering round what stands in its way: a long wall and a thin trunk. It gets
// round, never through, and never stands stuck for long.
#include <cmath>

#include "KitAIMotor.h"
#include "kit_fixture.h"

namespace {

using namespace lc::test;

class AISteeringTest : public KitTest {
 protected:
  AISteeringTest() { Ground(); }
  kit::KitAIMotor& Walker(eng::Vec3 at) {
    auto& o = engine().CreateObject("AI");
    o.GetTransform().SetPosition(at);
    auto* m = o.AddComponent<kit::KitAIMotor>();
    m->poisonCircleDamage = 0;
    return *m;
  }
  eng::SceneObject& Trunk(eng::Vec3 at, float radius) {
    auto& t = engine().CreateObject("Trunk");
    t.SetLayer(kit::kLayerGround);
    t.GetTransform().SetPosition(at);
    auto* c = t.AddComponent<eng::CapsuleCollider>();
    c->SetRadius(radius);
    c->SetHeight(4);
    c->SetCenter({0, 2, 0});
    return t;
  }
  struct Walk {
    bool arrived = false;
    float longestStand = 0;  // seconds in a row with less than 0.3 m of progress a second
    float nearest = 1e9f;    // closest approach to `watch`
  };
  // Heads for `goal` each frame for up to `seconds`, as the controller does.
  Walk WalkTo(kit::KitAIMotor& m, eng::Vec3 goal, float seconds, eng::Vec3 watch = eng::Vec3(1e6f)) {
    Walk w;
    eng::Vec3 last = m.GetTransform().Position();
    float stand = 0, sinceCheck = 0;
    for (int frame = 0; frame < static_cast<int>(seconds / 0.02f); ++frame) {
      eng::Vec3 at = m.GetTransform().Position();
      w.nearest = std::min(w.nearest, glm::length(eng::Vec2(at.x - watch.x, at.z - watch.z)));
      if (glm::length(eng::Vec2(at.x - goal.x, at.z - goal.z)) < 1) {
        w.arrived = true;
        break;
      }
      m.Move(goal - at);
      RunFrames(1);
      sinceCheck += 0.02f;
      if (sinceCheck >= 1) {
        eng::Vec3 now = m.GetTransform().Position();
        stand = glm::length(now - last) < 0.3f ? stand + sinceCheck : 0;
        w.longestStand = std::max(w.longestStand, stand);
        last = now;
        sinceCheck = 0;
      }
    }
    return w;
  }
};

TEST_F(AISteeringTest, GetsRoundALongWallAndAThinTrunkWithoutPassingThrough) {
  // A wall 16 m wide across the way, the goal straight behind it.
  Wall({50, 1.5f, 50}, {16, 3, 0.4f});
  kit::KitAIMotor& m = Walker({51, 0, 40});
  RunFrames(1);
  Walk w = WalkTo(m, {51, 0, 60}, 30);
  EXPECT_TRUE(w.arrived) << m.GetTransform().Position().x << " " << m.GetTransform().Position().z;
  EXPECT_LT(w.longestStand, 3) << "never stuck at the wall for long";

  // A trunk on the line, a little off its middle: the body goes round it.
  Trunk({30, 0, 20.2f}, 0.3f);
  m.GetTransform().SetPosition({30, 0, 12});
  RunFrames(1);
  w = WalkTo(m, {30, 0, 28}, 15, {30, 0, 20.2f});
  EXPECT_TRUE(w.arrived);
  EXPECT_GT(w.nearest, 0.3f) << "not through the trunk";
}

}  // namespace
