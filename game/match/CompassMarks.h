#pragma once
// The compass strip's marks: every 15 degrees of heading a tick, with the heading's letter
// (N, NE, E, ...) every 45 and its number between, slid so that the view's heading sits at
// the strip's centre (turning right moves them left), and the heading itself in degrees.
// The heading is the compass's reference (DetectionRotate's) from the match start, and the
// main camera's before it (the plane and the descent).
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class CompassMarks : public eng::Component {
 public:
  static constexpr float kUnitsPerDegree = 3;  // as the tape slides
  static constexpr float kStep = 15, kHalfSpan = 100;  // degrees between marks, and seen each side (exclusive)

  std::vector<eng::Ref<eng::RectTransform>> marks;  // a pool: each with a Text child "Label"
  eng::Ref<eng::Text> headingText;                  // "123°"

  // A mark's caption at a heading (0..360 after wrapping).
  static std::string Caption(int degrees);
  // Where the mark of `markDegrees` stands for a view heading of `heading`, in strip units
  // from its centre: the nearer way round.
  static float Offset(float markDegrees, float heading);

  void OnUpdate() override;

 private:
  int shownHeading_ = -1;
  float laidOutFor_ = -1000;
};
