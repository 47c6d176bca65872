#pragma once
// The zone's geometry: the current circle (big) and the target it shrinks towards (small).
// Positions are on the ground plane: x is world x, y is world z.
#include "engine/math.h"

struct CircleData {
  float bigR = 0;
  eng::Vec2 bigPos{0};
  float smallR = 0;
  eng::Vec2 smallPos{0};
  float time = 10;  // the shrink's time constant, seconds; must be above zero
  float speed = 0;
  float dis = 0;
  float cos = 0, sin = 0;  // unit direction from bigPos towards smallPos

  float Speed();
  float Distance();
  // (0, 0) when the centres coincide.
  void GetAngle();
};
