// What the page can be asked about the running game, for QA tools and the browser tests: where
// an active widget is on the page and what it says, and where an object is and what it
// publishes. Read-only: the game is driven only through the page's own events (touch, mouse,
// keys), as a player does.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/engine.h"
#include "engine/published.h"
#include "engine/ui.h"
#include "screen_actions.h"

namespace {

std::string& Answer() {
  static std::string answer;
  return answer;
}

}  // namespace

extern "C" {

// The active widget at `path` as JSON: its centre and size in the page's CSS pixels (from the
// top left) and its text and the text's colour, if it has one; empty when there is none or no game runs yet.
EMSCRIPTEN_KEEPALIVE const char* lc_widget(const char* path) {
  Answer().clear();
  eng::Engine* engine = eng::Engine::Current();
  if (!engine || !path) return Answer().c_str();
  eng::RectTransform* rt = app::ActiveWidget(*engine, path);
  if (!rt) return Answer().c_str();
  double cssWidth = 1, cssHeight = 1;
  emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
  double sx = cssWidth / std::max(1, engine->ScreenWidth()), sy = cssHeight / std::max(1, engine->ScreenHeight());
  eng::Rect r = rt->ScreenRect();
  eng::Vec2 c = r.Center();
  nlohmann::json j = {{"x", c.x * sx}, {"y", (engine->ScreenHeight() - c.y) * sy},
                      {"width", r.width * sx}, {"height", r.height * sy}};
  if (auto* text = rt->Object().GetComponent<eng::Text>()) {
    j["text"] = text->text;
    j["color"] = {text->color.r, text->color.g, text->color.b, text->color.a};
  }
  Answer() = j.dump();
  return Answer().c_str();
}

// The active object at `path` as JSON: where it is and faces in the world, and the values its
// components publish (as the scenario language reads them); empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* lc_object(const char* path) {
  Answer().clear();
  eng::Engine* engine = eng::Engine::Current();
  eng::SceneObject* o = engine && path ? engine->Find(path) : nullptr;
  if (!o) return Answer().c_str();
  eng::Vec3 p = o->GetTransform().Position(), f = o->GetTransform().Forward();
  nlohmann::json values = nlohmann::json::object();
  const eng::PublishedValues published = eng::CollectPublished(*o);
  for (const eng::PublishedValue& v : published.Values()) values[v.name] = v.value;
  nlohmann::json j = {{"position", {p.x, p.y, p.z}}, {"forward", {f.x, f.y, f.z}}, {"values", values}};
  Answer() = j.dump();
  return Answer().c_str();
}

}
