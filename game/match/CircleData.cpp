/*
 * Derives the shrink's speed and direction from the two circles; GetAngle divides by the distance,
 * hence its early exit for equal centres.
 */
#include "match/CircleData.h"

#include <glm/geometric.hpp>

float CircleData::Speed() {
  speed = (bigR - smallR) / time;
  return speed;
}

float CircleData::Distance() {
  dis = glm::length(bigPos - smallPos);
  return dis;
}

void CircleData::GetAngle() {
  if (bigPos == smallPos) {
    cos = sin = 0;
    return;
  }
  eng::Vec2 d = (smallPos - bigPos) / Distance();
  cos = d.x;
  sin = d.y;
}
