/*
 * Keeps this object above the target at its own height and turns the map marker with the target's
 * heading.
 */
#include "match/MapCamera.h"

#include "engine/statics.h"

eng::Ref<eng::Transform> MapCamera::targetObject;
static const eng::StaticReset kResetMapCamera("MapCamera", [] { MapCamera::ResetStatics(); });

void MapCamera::OnUpdate() {
  eng::Transform* target = targetObject.Get();
  if (!target) return;
  eng::Transform& self = GetTransform();
  eng::Vec3 p = target->Position();
  self.SetPosition({p.x, self.Position().y, p.z});
  eng::Transform& marker = targetObject_map.Checked();
  eng::Vec3 e = marker.EulerAngles();
  // The heading becomes a roll of opposite sign: 90 degrees gives z = -90.
  marker.SetEulerAngles({e.x, e.y, -target->EulerAngles().y});
}
