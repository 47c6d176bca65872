#pragma once
// The match's cars: the shipped car rig and its tuning.
#include <string>

#include "engine/engine.h"

class VehicleController;

namespace content {

// A car standing at `position` facing `headingDegrees` about world up: a 1200 kg body on four
// wheel colliders, each with its wheel model as first child, front axle steered, rear axle
// driven, and the controller with the shipped tuning. The controller starts enabled.
VehicleController& BuildCar(eng::Engine& engine, const std::string& name, eng::Vec3 position,
                            float headingDegrees = 0, eng::Transform* parent = nullptr);

}  // namespace content
