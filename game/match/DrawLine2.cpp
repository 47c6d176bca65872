/*
 * The press creates the line, each held frame appends a point to both the renderer and posList,
 * and the release builds the physics from posList. StartDraw has to run first, because Drawing and
 * EndDraw use the line it stores.
 */
#include "match/DrawLine2.h"

#include "engine/modules/camera.h"
#include "engine/engine.h"

void DrawLine2::OnUpdate() {
  const eng::Input& input = GetEngine().GetInput();
  if (input.GetMouseButtonDown(0)) StartDraw();
  if (input.GetMouseButton(0)) Drawing();
  if (input.GetMouseButtonUp(0)) EndDraw();
}

void DrawLine2::StartDraw() {
  posList.clear();
  count = 0;
  eng::SceneObject& o = GetEngine().CreateObject("Line");
  auto* renderer = o.AddComponent<eng::LineRenderer>();
  line = renderer;
  renderer->sharedMaterial = material;
  renderer->endWidth = lineWidth;
  renderer->startWidth = lineWidth;
  if (isOpen) renderer->useWorldSpace = false;
}

void DrawLine2::Drawing() {
  eng::LineRenderer& renderer = line.Checked();
  // Grown before the point is set, so that index count - 1 exists in the renderer.
  count += 1;
  renderer.SetPositionCount(count);
  eng::Camera* camera = eng::Camera::Main(GetEngine());
  if (!camera) eng::ThrowMissing("no camera is tagged MainCamera");
  eng::Vec2 mouse = GetEngine().GetInput().MousePosition();
  eng::Vec3 p = camera->ScreenToWorldPoint({mouse.x, mouse.y, 0});
  renderer.SetPosition(count - 1, {p.x, p.y, 0});
  posList.emplace_back(p.x, p.y);
}

void DrawLine2::EndDraw() {
  eng::SceneObject& o = line.Checked().Object();
  auto* edge = o.AddComponent<eng::EdgeCollider2D>();
  // The collider takes the same x and y values that were drawn, repeats included.
  edge->SetPoints(posList);
  edge->SetEdgeRadius(0.05f);
  auto* body = o.AddComponent<eng::Rigidbody2D>();
  body->SetUseAutoMass(true);
  body->SetCollisionDetection(eng::CollisionDetectionMode2D::Continuous);
}
