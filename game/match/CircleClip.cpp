/*
 * Writes both circles to the material by property id; SetClip squares the big radius, 20 becoming
 * 400, passes the small one unchanged, and leaves the material check to SetValues.
 */
#include "match/CircleClip.h"

void CircleClip::SetClip(eng::Vec2 vec, float radius, eng::Vec2 smallPos, float smallR) {
  SetValues(vec, radius * radius, smallPos, smallR);
}

void CircleClip::SetValues(eng::Vec2 center, float bigRSquare, eng::Vec2 centerSmall, float smallR) {
  if (!m_mat) eng::ThrowMissing(("CircleClip on '" + Object().Name() + "' has no material").c_str());
  m_mat->SetVector(Center, {center.x, center.y, 0, 0});
  m_mat->SetFloat(BigRSquare, bigRSquare);
  m_mat->SetVector(CenterSmall, {centerSmall.x, centerSmall.y, 0, 0});
  m_mat->SetFloat(SmallR, smallR);
}
