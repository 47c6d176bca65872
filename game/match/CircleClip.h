#pragma once
// Draws the zone on the full map: writes the zone and target circles into the map image's
// material, whose shader clips the map to them.
#include <memory>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/modules/render.h"

class CircleClip : public eng::Component {
 public:
  std::shared_ptr<eng::Material> m_mat;

  static constexpr int Center = eng::Material::PropertyToID("_Center");
  static constexpr int BigRSquare = eng::Material::PropertyToID("_BigRSquare");
  static constexpr int CenterSmall = eng::Material::PropertyToID("_CenterSmall");
  static constexpr int SmallR = eng::Material::PropertyToID("_SmallR");

  // The zone centre and radius (squared here) and the target's centre and plain radius.
  void SetClip(eng::Vec2 vec, float radius, eng::Vec2 smallPos, float smallR);
  // The four properties as given, in the shader's own terms.
  void SetValues(eng::Vec2 center, float bigRSquare, eng::Vec2 centerSmall, float smallR);
};
