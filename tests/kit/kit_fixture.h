#pragma once
// A flat island piece and a character on it: the kit's components on a real physics world,
// one physics step a frame.
#include <string>

#include "KitCamera.h"
#include "KitHUD.h"
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitSeams.h"
#include "KitShooterInput.h"
#include "engine/modules/physics.h"
#include "fixture.h"

namespace lc::test {

// A stick, a look area or a button panel the test sets by hand.
struct FakeStick : eng::Component, kit::AxisSource {
  float h = 0, v = 0;
  float GetHorizontal() const override { return h; }
  float GetVertical() const override { return v; }
};
struct FakeButtons : eng::Component, kit::ButtonSource {
  std::string pressed;
  bool ButtonPressed(const std::string& name) const override { return name == pressed; }
};

class KitTest : public EngineTest {
 protected:
  KitTest() {
    engine().SetFrameDuration(0.02);
    kit::SetUpLayerCollisions(eng::PhysicsWorld::Of(engine()));
  }

  // A flat height field at y = `height` over 0..100 x 0..100.
  eng::SceneObject& Ground(float height = 0) {
    auto& g = engine().CreateObject("Ground");
    g.SetLayer(kit::kLayerGround);
    g.GetTransform().SetPosition({0, height, 0});
    g.AddComponent<eng::TerrainCollider>()->SetHeightField(eng::HeightField::Flat(17, 17, {100, 0, 100}));
    return g;
  }
  eng::SceneObject& Wall(eng::Vec3 at, eng::Vec3 size) {
    auto& w = engine().CreateObject("Wall");
    w.SetLayer(kit::kLayerGround);
    w.GetTransform().SetPosition(at);
    w.AddComponent<eng::BoxCollider>()->SetSize(size);
    return w;
  }
  // The character: its input, motor (with its body and capsule) and an animator.
  kit::KitMotor& Character(eng::Vec3 at, bool withAnimator = true) {
    engine().BeginBuild();
    auto& o = engine().CreateObject("Player");
    o.GetTransform().SetPosition(at);
    input = o.AddComponent<kit::KitShooterInput>();
    motor = o.AddComponent<kit::KitMotor>();
    if (withAnimator) o.AddComponent<eng::Animator>();
    engine().EndBuild();
    return *motor;
  }
  // A test stick on the character, wired as its movement source.
  FakeStick& GiveStick(kit::KitMotor& m) {
    FakeStick& stick = *m.Object().AddComponent<FakeStick>();
    input->moveStick = &stick;
    return stick;
  }
  kit::KitCamera& Camera() {
    auto& o = engine().CreateObject("KitCamera");
    o.SetTag("MainCamera");
    o.AddComponent<eng::Camera>();
    camera = o.AddComponent<kit::KitCamera>();
    return *camera;
  }

  kit::KitShooterInput* input = nullptr;
  kit::KitMotor* motor = nullptr;
  kit::KitCamera* camera = nullptr;
};

}  // namespace lc::test
