#pragma once
// Published values: named numbers and flags a component shows to those outside the game's
// code. QA's scenarios read them ("expect value", "until value") and the window's developer
// overlay lists them. A component overrides Component::Publish and writes its current values
// when asked; nothing is stored or computed between asks, so publishing costs nothing while
// nobody looks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SceneObject;

struct PublishedValue {
  std::string name;
  double value = 0;   // a flag reads 1 or 0
  bool flag = false;  // written with Flag: shown as true/false
};

class PublishedValues {
 public:
  void Number(std::string_view name, double value) { values_.push_back({std::string(name), value, false}); }
  void Flag(std::string_view name, bool value) { values_.push_back({std::string(name), value ? 1.0 : 0.0, true}); }
  const std::vector<PublishedValue>& Values() const { return values_; }
  // The first value of that name, or null.
  const PublishedValue* Find(std::string_view name) const;

 private:
  std::vector<PublishedValue> values_;
};

// Every value the object's components publish, in component order (components being
// destroyed are skipped).
PublishedValues CollectPublished(const SceneObject& object);
// The first value of that name among the object's components.
std::optional<PublishedValue> ReadPublished(const SceneObject& object, std::string_view name);

}  // namespace eng
