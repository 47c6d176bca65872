#pragma once
// The start scene's parts, built in code: the channel framework root with its pages, the
// advert service, the consent panel and the channel test panel.
#include <string>

#include "engine/engine.h"

namespace content::start {

// The framework pages' backdrop and their buttons' face.
inline const eng::Color kPageColor{0.08f, 0.09f, 0.12f, 1};
inline const eng::Color kButtonColor{0.9f, 0.55f, 0.1f, 1};

// A UI object under `parent`, centred at `position` (pixels from the parent's centre).
eng::SceneObject& UiObject(eng::Engine& e, const std::string& name, eng::Transform& parent,
                           eng::Vec2 position = {0, 0}, eng::Vec2 size = {100, 100});
// A UI object covering its parent.
eng::SceneObject& Page(eng::Engine& e, const std::string& name, eng::Transform& parent);
eng::Text& AddText(eng::SceneObject& o, const std::string& text, int fontSize = 34);
// A button with an image to hit and a label.
eng::Button& AddButton(eng::Engine& e, const std::string& name, eng::Transform& parent, eng::Vec2 position,
                       const std::string& label, eng::Vec2 size = {240, 80});

// "GameEntry": the framework root with "Canvas" (UIComponent and the pages), "CommonSDK",
// the five channel components and "SceneMgr".
eng::SceneObject& BuildFrameworkRoot(eng::Engine& e);
// "ADSDK": the advert service and its Admanager.
eng::SceneObject& BuildAdService(eng::Engine& e);
// "StartAll": the advice and privacy-consent panel.
eng::SceneObject& BuildStartAllPanel(eng::Engine& e, bool inAdvise);
// "GameMainSet": the channel test panel; it outlives scene changes until it is left.
eng::SceneObject& BuildTestPanel(eng::Engine& e);

}  // namespace content::start
