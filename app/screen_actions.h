#pragma once
// Acting on the game as a finger does, and waiting for what the screen shows: the scenario
// runner and the player bot share these, so a tap or a wait means the same in both.
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace app {

// The UI object at the path, among active objects; null when there is none.
eng::RectTransform* ActiveWidget(const eng::Engine& engine, const std::string& path);

// A touch down at the widget's centre for one frame, then up for one frame (frames stop once
// the game has quit). False, and nothing run, when no active UI object is at the path.
bool TapWidget(eng::Engine& engine, const std::string& path, int finger);

enum class WaitResult { Done, TimedOut, Quit };

// Steps frames until `done` holds, the game quits, or `seconds` of unscaled time have passed.
WaitResult StepUntil(eng::Engine& engine, const std::function<bool()>& done, double seconds);

}  // namespace app
