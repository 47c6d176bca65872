#pragma once
// A drag drawn as a line that becomes a falling 2D body when the pointer lifts: a point every
// frame the pointer is held (repeats included), then a rounded edge collider through them.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/modules/physics2d.h"
#include "engine/modules/render.h"

class DrawLine2 : public eng::Component {
 public:
  float lineWidth = 0.1f;
  std::shared_ptr<eng::Material> material;
  eng::Ref<eng::LineRenderer> line;
  int32_t count = 0;
  std::vector<eng::Vec2> posList;
  bool isOpen = false;  // the line's points are local to the line object
  eng::Ref<eng::Transform> par;

  void OnUpdate() override;
  void StartDraw();
  void Drawing();
  void EndDraw();
};
