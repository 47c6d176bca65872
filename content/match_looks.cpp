/*
 * Assembles the transport plane from primitive shapes placed in its local space. The fixed pieces
 * hang straight on the plane's object and move with it, while each propeller's blades hang on a
 * hub that turns by itself. The pieces come from AddPiece, which gives them a renderer and no
 * collider, so the model takes no part in physics.
 */
#include "match_looks.h"

#include <string>

#include "engine/modules/render.h"
#include "engine/modules/skeleton.h"
#include "match_parts.h"

namespace content {


void BuildPlaneModel(eng::Engine& e, eng::SceneObject& plane) {
  using Shape = eng::PrimitiveShape;
  eng::Transform& p = plane.GetTransform();
  const eng::Color hull{0.52f, 0.56f, 0.5f, 1}, belly{0.38f, 0.41f, 0.38f, 1}, glass{0.12f, 0.18f, 0.26f, 1},
      dark{0.16f, 0.16f, 0.17f, 1}, stripe{0.88f, 0.54f, 0.17f, 1};
  // A capsule lies along y: turned to lie along z, 22 m long and 3.2 m across.
  AddPiece(e, p, "Hull", Shape::Capsule, {0, 0, 0}, {3.2f, 11, 3.2f}, hull, {90, 0, 0});
  AddPiece(e, p, "Belly", Shape::Box, {0, -1.15f, -1}, {2.4f, 0.6f, 14}, belly);
  AddPiece(e, p, "Cockpit", Shape::Box, {0, 0.75f, 8.9f}, {1.9f, 0.7f, 1.6f}, glass, {-18, 0, 0});
  // Slightly wider than the 3.2 m hull, so the colour stands proud of the sides instead of being
  // buried in them.
  AddPiece(e, p, "Stripe", Shape::Box, {0, 0.2f, 3}, {3.26f, 0.35f, 6}, stripe);
  AddPiece(e, p, "Wing", Shape::Box, {0, 0.9f, 1.5f}, {30, 0.35f, 4}, hull);
  AddPiece(e, p, "TailPlane", Shape::Box, {0, 0.9f, -9.6f}, {10, 0.25f, 2.4f}, hull);
  AddPiece(e, p, "Fin", Shape::Box, {0, 2.8f, -9.8f}, {0.3f, 4, 2.8f}, hull, {-12, 0, 0});
  AddPiece(e, p, "Ramp", Shape::Box, {0, -0.9f, -8.6f}, {2.2f, 0.2f, 3}, dark, {-14, 0, 0});
  int n = 0;
  for (float x : {-10.5f, -5.2f, 5.2f, 10.5f}) {
    std::string tag = std::to_string(++n);
    // A cylinder stands along y: turned to point forward.
    AddPiece(e, p, "Engine" + tag, Shape::Cylinder, {x, 0.55f, 2.8f}, {1.1f, 1.6f, 1.1f}, belly, {90, 0, 0});
    // The hub keeps a scale of one, so the blades under it are not stretched as they turn.
    auto& hub = e.CreateObject("Propeller" + tag, &p);
    hub.GetTransform().SetLocalPosition({x, 0.55f, 4.5f});
    // Neighbours turn opposite ways: engines 1 and 3 at +1500, 2 and 4 at -1500 degrees a second,
    // a little over four turns.
    hub.AddComponent<eng::Spin>()->degreesPerSecond = n % 2 ? 1500.0f : -1500.0f;
    AddPiece(e, hub.GetTransform(), "Blade", Shape::Box, {0, 0, 0}, {0.28f, 3.6f, 0.1f}, dark);
    AddPiece(e, hub.GetTransform(), "Blade", Shape::Box, {0, 0, 0}, {3.6f, 0.28f, 0.1f}, dark);
    // The blur of the turning blades.
    AddPiece(e, p, "PropellerDisc" + tag, Shape::Cylinder, {x, 0.55f, 4.55f}, {3.7f, 0.01f, 3.7f},
          {0.75f, 0.78f, 0.8f, 0.18f}, {90, 0, 0});
  }
}

}  // namespace content
