// The tyre model of the raycast vehicle. Bullet computes the suspension; here each wheel in
// contact gets a sideways impulse that resists sliding across its axle and a forward
// impulse from the motor, or from the brake against rolling, both within the grip its load
// allows: the friction curve's peak until the tyre slides, then its lower sliding value.
#include <BulletDynamics/ConstraintSolver/btContactConstraint.h>

#include <algorithm>
#include <cmath>

#include "physics_internal.h"

namespace eng::physics_detail {

void Vehicle::updateFriction(btScalar dt) {
  int n = getNumWheels();
  if (n == 0) return;
  btRigidBody& chassis = *getRigidBody();
  btRigidBody& ground = btActionInterface::getFixedBody();
  forward_.assign(n, btVector3(0, 0, 0));
  axle_.assign(n, btVector3(0, 0, 0));
  forwardImpulse_.assign(n, 0);
  sideImpulse_.assign(n, 0);

  int onGround = 0;
  for (int i = 0; i < n; ++i) {
    btWheelInfo& w = m_wheelInfo[i];
    w.m_skidInfo = 1;
    if (!w.m_raycastInfo.m_isInContact) continue;
    ++onGround;
    btVector3 up = -w.m_raycastInfo.m_wheelDirectionWS;
    btVector3 axle = quatRotate(btQuaternion(up, w.m_steering), w.m_raycastInfo.m_wheelAxleWS);
    const btVector3& normal = w.m_raycastInfo.m_contactNormalWS;
    axle -= normal * axle.dot(normal);
    if (axle.length2() < 1e-8f) continue;
    axle.normalize();
    axle_[i] = axle;
    forward_[i] = normal.cross(axle).normalized();
    resolveSingleBilateral(chassis, w.m_raycastInfo.m_contactPointWS, ground, w.m_raycastInfo.m_contactPointWS, 0,
                           axle, sideImpulse_[i], dt);
  }

  for (int i = 0; i < n; ++i) {
    btWheelInfo& w = m_wheelInfo[i];
    if (!w.m_raycastInfo.m_isInContact || axle_[i].isZero()) continue;
    const btVector3& at = w.m_raycastInfo.m_contactPointWS;
    if (w.m_engineForce != 0) {
      forwardImpulse_[i] = w.m_engineForce * dt;
    } else if (w.m_brake > 0) {
      // The impulse that would stop the car rolling at this wheel, shared among the wheels
      // on the ground, no more than the brake gives.
      btVector3 rel = at - chassis.getCenterOfMassPosition();
      btScalar along = forward_[i].dot(chassis.getVelocityInLocalPoint(rel));
      btScalar denominator = chassis.computeImpulseDenominator(at, forward_[i]);
      btScalar stop = denominator > 0 ? -along / denominator / onGround : 0;
      btScalar limit = w.m_brake * dt;
      forwardImpulse_[i] = std::clamp(stop, -limit, limit);
    }
    Grip g = i < static_cast<int>(grip.size()) ? grip[i] : Grip{};
    btScalar load = std::max(btScalar(0), w.m_wheelsSuspensionForce) * dt;
    auto within = [](btScalar f, btScalar s, btScalar fMax, btScalar sMax) {
      btScalar x = fMax > 0 ? f / fMax : (f != 0 ? 1e9f : 0);
      btScalar y = sMax > 0 ? s / sMax : (s != 0 ? 1e9f : 0);
      return std::sqrt(x * x + y * y);
    };
    btScalar ratio = within(forwardImpulse_[i], sideImpulse_[i], load * g.forward, load * g.side);
    if (ratio > 1) {
      // Sliding: the grip drops to the curve's sliding value.
      btScalar slide = within(forwardImpulse_[i], sideImpulse_[i], load * g.forwardSliding, load * g.sideSliding);
      btScalar scale = slide > 0 ? 1 / slide : 0;
      forwardImpulse_[i] *= scale;
      sideImpulse_[i] *= scale;
      w.m_skidInfo = scale;
    }
  }

  for (int i = 0; i < n; ++i) {
    btWheelInfo& w = m_wheelInfo[i];
    if (!w.m_raycastInfo.m_isInContact) continue;
    btVector3 rel = w.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
    if (forwardImpulse_[i] != 0) chassis.applyImpulse(forward_[i] * forwardImpulse_[i], rel);
    if (sideImpulse_[i] != 0) {
      // Side forces act nearer the centre's height, so the car does not roll over as easily.
      btVector3 up = -w.m_raycastInfo.m_wheelDirectionWS;
      btVector3 lowered = rel - up * (rel.dot(up) * (1 - w.m_rollInfluence));
      chassis.applyImpulse(axle_[i] * sideImpulse_[i], lowered);
    }
  }
}

}  // namespace eng::physics_detail
