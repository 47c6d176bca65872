#pragma once
// A bare scene holding the match's touch controls, for QA's touch scenarios: build index 4,
// "TouchTest".
#include "engine/engine.h"

namespace content {

void RegisterTouchScene(eng::Engine& engine);

}  // namespace content
