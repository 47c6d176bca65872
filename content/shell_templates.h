#pragma once
// The game shell's screen and prompt templates ("UI/StartUI", "UI/MainUI", "UI/LoadingUI",
// "UI/EndUI", "UI/Pause_UI", "UI/Wnd/PromptWnd") and the layer prompts go to.
#include <string>

#include "engine/engine.h"

namespace content {

void RegisterShellTemplates(eng::Engine& engine);

// The shell's root that the main menu builds and every later scene keeps: the progress store,
// the screen manager and the screen container, with the prompt layer. `openTitle`: the title
// screen opens at the start (the menu); a match scene started on its own builds it without.
void BuildShellRoot(eng::Engine& e, const std::string& inputOption, bool openTitle);

// A root canvas tagged "PromptParent", drawn above the screens: prompts are placed there.
eng::SceneObject& CreatePromptLayer(eng::Engine& engine);

// Small layout helpers; positions are relative to the parent's centre.
eng::SceneObject& Widget(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size);
eng::SceneObject& Label(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                        std::string text);
eng::SceneObject& MakeButton(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                             std::string caption);

}  // namespace content
