/*
 * Each stroke runs through OnUpdate: the press clears the points and creates a line object,
 * holding adds points and one collider child per segment, and the release either discards the line
 * or enables its colliders and files it in lineList. The press is handled before the hold, so the
 * first point is taken in the same frame and goes to the new line.
 */
#include "match/DrawLine.h"

#include <algorithm>
#include <cmath>

#include "engine/modules/camera.h"
#include "engine/engine.h"

namespace Lumen {

using eng::Vec2;
using eng::Vec3;

void DrawLine::OnUpdate() {
  eng::Engine& engine = GetEngine();
  const eng::Input& input = engine.GetInput();
  if (input.GetMouseButtonDown(0)) {
    pointList.clear();
    CreateLine();
  }
  if (input.GetMouseButton(0)) {
    eng::Camera* camera = eng::Camera::Main(engine);
    if (!camera) eng::ThrowMissing("no camera is tagged MainCamera");
    Vec2 mouse = input.MousePosition();
    Vec3 p = camera->ScreenToWorldPoint({mouse.x, mouse.y, 0});
    Vec2 point(p.x, p.y);
    // The whole stroke is searched, not just its last point, so a pointer held still adds nothing
    // and neither does an exact return to an earlier point.
    if (std::find(pointList.begin(), pointList.end(), point) == pointList.end()) {
      pointList.push_back(point);
      eng::LineRenderer& renderer = currentLineRenderer.Checked();
      int count = static_cast<int>(pointList.size());
      renderer.SetPositionCount(count);
      renderer.SetPosition(count - 1, {point.x, point.y, 0});
      if (count >= 2) {
        Vec2 s = pointList[pointList.size() - 2], e = pointList.back();
        eng::SceneObject& line = currentLine.Checked();
        eng::SceneObject& collider = engine.CreateObject("Collider");
        // From (0, 0) to (3, 4) the box is centred at (1.5, 2), is 5 long and is turned about 53
        // degrees.
        Vec2 mid = (s + e) * 0.5f;
        collider.GetTransform().SetPosition({mid.x, mid.y, 0});
        // Its right axis along the segment.
        Vec2 d = e - s;
        float length = glm::length(d);
        if (length > 0) collider.GetTransform().SetRotation(eng::math::AngleAxis(std::atan2(d.y, d.x) * eng::math::kRad2Deg, {0, 0, 1}));
        collider.GetTransform().SetParent(&line.GetTransform());
        auto* box = collider.AddComponent<eng::BoxCollider2D>();
        // Off while drawing; the release switches on all of the line's boxes together.
        box->SetEnabled(false);
        box->SetSize({length, 0.1f});
      }
    }
  }
  if (input.GetMouseButtonUp(0)) {
    eng::SceneObject& line = currentLine.Checked();
    // The first collider comes with the second point, so no children means a stroke of a single
    // point.
    if (line.GetTransform().ChildCount() == 0) {
      engine.Destroy(line);
    } else {
      for (eng::Transform* child : line.GetTransform().Children())
        for (auto* box : child->Object().GetComponents<eng::BoxCollider2D>()) box->SetEnabled(true);
      lineList.emplace_back(&line);
      if (gravity) line.AddComponent<eng::Rigidbody2D>()->SetUseAutoMass(true);
    }
  }
}

void DrawLine::CreateLine() {
  eng::SceneObject& o = GetEngine().CreateObject("Line");
  currentLine = &o;
  auto* renderer = o.AddComponent<eng::LineRenderer>();
  currentLineRenderer = renderer;
  renderer->sharedMaterial = line;
  eng::Material& material = renderer->GetMaterial();
  material.EnableKeyword("_EMISSION");
  material.SetColor(EmissionColor, lineColor);
  renderer->SetPositionCount(0);
  renderer->startWidth = 0.1f;
  renderer->endWidth = 0.1f;
  renderer->startColor = lineColor;
  renderer->endColor = lineColor;
  // Points are local to the line object, so the drawing moves with it when it falls.
  renderer->useWorldSpace = false;
}

void DrawLine::ClearAll() {
  // Lines already destroyed elsewhere are skipped. A stroke still being drawn is not in the list
  // yet and stays.
  for (auto& ref : lineList)
    if (eng::SceneObject* o = ref.Get()) GetEngine().Destroy(*o);
  lineList.clear();
}

const eng::OperationTable* DrawLine::Operations() const {
  static const eng::OperationTable table{eng::Op("ClearAll", &DrawLine::ClearAll)};
  return &table;
}

}  // namespace Lumen
