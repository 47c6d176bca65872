/*
 * Each frame one accelerometer axis, chosen by isleftright, sets the rotation of the global object
 * outright, so nothing builds up from frame to frame. OnTest picks the axis and OnClear turns the
 * reading off.
 */
#include "match/GravityContral.h"

#include <cmath>

#include "engine/culture.h"
#include "engine/engine.h"

void GravityContral::OnStart() { q = GetTransform().Rotation(); }

void GravityContral::OnUpdate() {
  eng::Vec3 acceleration = GetEngine().GetInput().Acceleration();
  if (isleftright == 1) {
    a = acceleration.x;
    if (std::abs(a) > 0.1f) {
      q = GetTransform().Rotation();
      DebugText(eng::FormatFloat(GetTransform().EulerAngles().z) + ":左右: " + eng::FormatFloat(a));
      // Truncated to whole degrees: a reading of 0.5 gives -30. Readings up to 0.1 either way
      // count as level, which keeps small jitter from moving the object.
      global->GetTransform().SetRotation(eng::math::Euler(0, 0, std::trunc(-60 * a)));
    } else {
      global->GetTransform().SetRotation(eng::math::Identity());
    }
  } else if (isleftright == 2) {
    b = acceleration.y;
    if (std::abs(b) > 0.1f) {
      q = GetTransform().Rotation();
      DebugText(eng::FormatFloat(GetTransform().EulerAngles().x) + ":前后: " + eng::FormatFloat(b));
      global->GetTransform().SetRotation(eng::math::Euler(std::trunc(60 * b), 0, 0));
    } else {
      global->GetTransform().SetRotation(eng::math::Identity());
    }
  }
}

void GravityContral::DebugText(const std::string& text) {
  str += text + "\n";
  // One line a frame while tilted: keep the latest lines only.
  size_t lines = 0;
  for (char c : str) lines += c == '\n';
  size_t cut = 0;
  // Each pass moves the cut past one more of the oldest lines, so 201 lines lose exactly one.
  for (; lines > kMaxLogLines; --lines) cut = str.find('\n', cut) + 1;
  if (cut > 0) str.erase(0, cut);
  tex->text = str;
}

void GravityContral::OnClear() {
  str.clear();
  tex->text.clear();
  // Off stops further updates, so the object keeps its last tilt.
  isleftright = 0;
}

// From off or forward and back it goes to sideways; it never returns to off.
void GravityContral::OnTest() { isleftright = isleftright == 1 ? 2 : 1; }

const eng::OperationTable* GravityContral::Operations() const {
  static const eng::OperationTable table{eng::Op("OnClear", &GravityContral::OnClear),
                                         eng::Op("OnTest", &GravityContral::OnTest)};
  return &table;
}
