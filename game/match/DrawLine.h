#pragma once
// A finger or mouse drag drawn as a line in the plane of world x and y. Each new segment
// gets a child "Collider" with a 2D box collider, switched on when the stroke ends; with
// `gravity` the finished line falls as a 2D body. A tap without movement leaves nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/modules/physics2d.h"
#include "engine/modules/render.h"

namespace Lumen {

class DrawLine : public eng::Component {
 public:
  std::shared_ptr<eng::Material> line;
  bool gravity = false;
  eng::Color lineColor{1, 1, 1, 1};
  std::vector<eng::ObjectRef> lineList;
  std::vector<eng::Vec2> pointList;
  eng::ObjectRef currentLine;
  eng::Ref<eng::LineRenderer> currentLineRenderer;
  bool stopHolding = false;
  static constexpr int32_t EmissionColor = eng::Material::PropertyToID("_EmissionColor");

  void OnUpdate() override;
  void CreateLine();
  // Destroys every finished line.
  void ClearAll();
  const eng::OperationTable* Operations() const override;
};

}  // namespace Lumen
