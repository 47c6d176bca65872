/*
 * Gathers what an object's components publish, skipping those being destroyed, and looks values up
 * by name.
 */
#include "engine/published.h"

#include "engine/object.h"

namespace eng {

const PublishedValue* PublishedValues::Find(std::string_view name) const {
  // With duplicate names the earliest entry wins.
  for (const auto& v : values_)
    if (v.name == name) return &v;
  return nullptr;
}

PublishedValues CollectPublished(const SceneObject& object) {
  PublishedValues out;
  for (const auto& c : object.Components())
    if (!c->IsDestroying()) c->Publish(out);
  return out;
}

std::optional<PublishedValue> ReadPublished(const SceneObject& object, std::string_view name) {
  PublishedValues all = CollectPublished(object);
  // Returns a copy, since the collected list dies with this call.
  if (const PublishedValue* v = all.Find(name)) return *v;
  return std::nullopt;
}

}  // namespace eng
