#pragma once
// A car of the shipped rig on a height field, one physics step a frame, and the progress
// store's control scheme.
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/modules/physics.h"
#include "fixture.h"
#include "match_cars.h"
#include "shell/GameApp.h"
#include "vehicle/VehicleController.h"

namespace lc::test {

constexpr int kGroundLayer = 8;

class CarTest : public EngineTest {
 protected:
  CarTest() {
    engine().SetFrameDuration(0.02);
    // Only its control scheme is needed: kept disabled, it never opens the title screen.
    auto* app = engine().CreateObject("GameApp").AddComponent<GameApp>();
    app->SetEnabled(false);
    app->inputMode = InputMode::Keyboard;
  }

  GameApp& App() { return *GameApp::Instance; }

  // Ground of 512 x 512 units centred on the origin, its height given by `height(x, z)`.
  void Island(const std::function<float(float, float)>& height = [](float, float) { return 0.0f; }) {
    auto field = eng::HeightField::Flat(129, 129, {512, 0, 512});
    for (int z = 0; z < 129; ++z)
      for (int x = 0; x < 129; ++x) field->heights[static_cast<size_t>(z) * 129 + x] = height(x * 4.0f - 256, z * 4.0f - 256);
    auto& island = engine().CreateObject("Island");
    island.SetLayer(kGroundLayer);
    island.GetTransform().SetPosition({-256, 0, -256});
    island.AddComponent<eng::TerrainCollider>()->SetHeightField(field);
    field_ = field;
  }
  float GroundAt(float x, float z) const { return field_->SampleHeight(x + 256, z + 256); }

  // The shipped car standing on the ground at (x, z), settled for a second.
  VehicleController& Car(float x = 0, float z = 0, float heading = 0) {
    auto& car = content::BuildCar(engine(), "Car", {x, GroundAt(x, z) + 1.2f, z}, heading);
    RunSeconds(1);
    return car;
  }

  void Throttle(float v) { engine().GetInput().SetAxis("Vertical", v); }
  void Steer(float v) { engine().GetInput().SetAxis("Horizontal", v); }
  void Key(const char* name, bool down) { engine().GetInput().SetKey(name, down); }

  static eng::Rigidbody& Body(VehicleController& car) { return *car.GetComponent<eng::Rigidbody>(); }
  static float Speed(VehicleController& car) { return glm::length(Body(car).Velocity()); }

 private:
  std::shared_ptr<eng::HeightField> field_;
};

}  // namespace lc::test
