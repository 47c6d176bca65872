#include "match/CompassMarks.h"

#include <cmath>

#include "engine/modules/camera.h"
#include "match/DetectionRotate.h"

std::string CompassMarks::Caption(int degrees) {
  static const char* kLetters[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  int d = ((degrees % 360) + 360) % 360;
  return d % 45 == 0 ? kLetters[d / 45] : std::to_string(d);
}

float CompassMarks::Offset(float markDegrees, float heading) {
  float d = std::fmod(markDegrees - heading, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d * kUnitsPerDegree;
}

void CompassMarks::OnUpdate() {
  // Before the match start the compass's reference is unset: the descent reads the view's
  // own heading, as the reference will be from then on.
  eng::SceneObject* reference = DetectionRotate::player.Get();
  if (!reference)
    if (eng::Camera* main = eng::Camera::Main(GetEngine())) reference = &main->Object();
  // The heading shows once there is one to show.
  if (eng::Text* t = headingText.Get(); t && t->Object().ActiveSelf() != (reference != nullptr))
    t->Object().SetActive(reference != nullptr);
  if (!reference) return;
  float heading = reference->GetTransform().EulerAngles().y;
  if (!std::isfinite(heading)) return;
  heading = std::fmod(std::fmod(heading, 360.0f) + 360.0f, 360.0f);
  int whole = static_cast<int>(std::lround(heading)) % 360;
  if (whole != shownHeading_) {
    shownHeading_ = whole;
    if (auto* t = headingText.Get()) t->text = std::to_string(whole) + "°";
  }
  if (std::abs(heading - laidOutFor_) < 0.05f) return;
  laidOutFor_ = heading;
  // The marks strictly inside the span: one at its very edge would sit on the strip's end.
  float first = std::ceil((heading - kHalfSpan) / kStep) * kStep;
  if (first <= heading - kHalfSpan) first += kStep;
  size_t used = 0;
  for (float m = first; m < heading + kHalfSpan && used < marks.size(); m += kStep, ++used) {
    eng::RectTransform* mark = marks[used].Get();
    if (!mark) continue;
    if (!mark->Object().ActiveSelf()) mark->Object().SetActive(true);
    eng::Vec2 at = mark->AnchoredPosition();
    mark->SetAnchoredPosition({Offset(m, heading), at.y});
    if (eng::Transform* label = mark->Find("Label"))
      if (auto* text = label->Object().GetComponent<eng::Text>()) {
        std::string caption = Caption(static_cast<int>(std::lround(m)));
        if (text->text != caption) text->text = std::move(caption);
      }
  }
  for (; used < marks.size(); ++used)
    if (eng::RectTransform* mark = marks[used].Get(); mark && mark->Object().ActiveSelf()) mark->Object().SetActive(false);
}
