#pragma once
// The game shell's screen and prompt templates ("UI/StartUI", "UI/MainUI", "UI/LoadingUI",
// "UI/EndUI", "UI/Pause_UI", "UI/Wnd/PromptWnd") and the layer prompts go to.
#include <string>

#include "engine/engine.h"

namespace content {

void RegisterShellTemplates(eng::Engine& engine);

// A root canvas tagged "PromptParent", drawn above the screens: prompts are placed there.
eng::SceneObject& CreatePromptLayer(eng::Engine& engine);

// Small layout helpers; positions are relative to the parent's centre.
eng::SceneObject& Widget(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size);
eng::SceneObject& Label(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                        std::string text);
eng::SceneObject& MakeButton(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                             std::string caption);

}  // namespace content
