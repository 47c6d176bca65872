#pragma once
// The match's machines as they look: the transport plane's model and the cars' bodies.
#include "engine/engine.h"

namespace content {

// Fuselage, wings, tail, engines and spinning propellers under the plane's object (nose
// towards its +z). The hull keeps its object name "Hull".
void BuildPlaneModel(eng::Engine& engine, eng::SceneObject& plane);

}  // namespace content
