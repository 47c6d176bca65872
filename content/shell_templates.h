#pragma once
// The game shell's screen and prompt templates ("UI/StartUI", "UI/MainUI", "UI/LoadingUI",
// "UI/EndUI", "UI/Pause_UI", "UI/Wnd/PromptWnd") and the layer prompts go to.
#include <functional>
#include <string>

#include "engine/engine.h"
#include "screen_art.h"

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

// The screens' widgets with pictures (made by `look`, the screen's ScreenArt, when a window
// first draws the screen):
// a picture, clear until made;
eng::SceneObject& Picture(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                          ScreenArt& look, std::function<art::Picture()> make, eng::Color color = eng::Color::White());
// a button with a rounded, lit face, its caption, and an icon before the caption when `icon`
// is given (the icon face's character; nothing shows for it without the face);
eng::SceneObject& ScreenButton(eng::SceneObject& parent, std::string name, eng::Vec2 position, eng::Vec2 size,
                               std::string caption, const char* icon, const art::ButtonLook& face, ScreenArt& look);
// a dark rounded card on `o` that takes no taps.
eng::Image& Card(eng::SceneObject& o, ScreenArt& look, eng::Vec2 size, float radius);

}  // namespace content
