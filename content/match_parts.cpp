/*
 * Helpers that create or dress an object and hand back a reference to what they attached, so that
 * the caller can go on setting it up.
 */
#include "match_parts.h"

#include <memory>

#include "shell_templates.h"
#include "vehicle/MoveCamera.h"

namespace content {

eng::SceneObject& AddPiece(eng::Engine& engine, eng::Transform& parent, const std::string& name,
                           eng::PrimitiveShape shape, eng::Vec3 at, eng::Vec3 size, eng::Color color, eng::Vec3 euler) {
  auto& o = engine.CreateObject(name, &parent);
  o.GetTransform().SetLocalPosition(at);
  o.GetTransform().SetLocalEulerAngles(euler);
  // The size is the piece's own scale, so anything parented to a piece would be stretched with it;
  // group pieces under an unscaled object instead.
  o.GetTransform().SetLocalScale(size);
  auto* r = o.AddComponent<eng::MeshRenderer>();
  r->shape = shape;
  r->color = color;
  return o;
}

eng::MeshRenderer& AddMesh(eng::SceneObject& object, eng::PrimitiveShape shape, eng::Color color) {
  auto* mesh = object.AddComponent<eng::MeshRenderer>();
  mesh->shape = shape;
  mesh->color = color;
  // A new material on each call, so recolouring one mesh leaves the others alone.
  auto material = std::make_shared<eng::Material>();
  material->name = object.Name();
  material->SetMainColor(color);
  mesh->SetMaterial(material);
  return *mesh;
}

MoveCamera& AddLookArea(eng::SceneObject& canvas, eng::Vec2 position, eng::Vec2 size) {
  auto& look = Widget(canvas, "LookArea", position, size);
  // Zero alpha hides the image, but it stays there as the surface that touches land on.
  look.AddComponent<eng::Image>()->color.a = 0;
  auto& marker = Widget(canvas, "TouchPointer", {480, 0}, {40, 40});
  auto* markerImage = marker.AddComponent<eng::Image>();
  markerImage->color = {1, 1, 1, 0.35f};
  // The marker must not take the touch from the look area it lies over.
  markerImage->raycastTarget = false;
  auto* lookArea = look.AddComponent<MoveCamera>();
  lookArea->touchArea = static_cast<eng::RectTransform*>(&look.GetTransform());
  lookArea->touchPointer = static_cast<eng::RectTransform*>(&marker.GetTransform());
  return *lookArea;
}

}  // namespace content
