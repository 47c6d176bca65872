/*
 * Each frame turns the reference's heading into the tape's x position, doing nothing while there
 * is no reference.
 */
#include "match/DetectionRotate.h"

#include "engine/modules/camera.h"
#include "engine/statics.h"
#include "shell/DataItem.h"

eng::ObjectRef DetectionRotate::player;
static const eng::StaticReset kResetDetectionRotate("DetectionRotate", [] { DetectionRotate::ResetStatics(); });

void DetectionRotate::OnUpdate() {
  // Only an empty reference is filled, so one set through SetDetectionObject stays.
  if (DataItem::Instance->isGameStart && !player) {
    if (eng::Camera* main = eng::Camera::Main(GetEngine())) player = &main->Object();
  }
  eng::SceneObject* reference = player.Get();
  if (!reference) return;
  eng::Transform& tape = detection_object->GetTransform();
  eng::Vec3 p = tape.Position();
  // A heading of 90 degrees puts the tape at x = 270.
  tape.SetPosition({3 * reference->GetTransform().EulerAngles().y, p.y, p.z});
}
