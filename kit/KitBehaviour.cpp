/*
 * Ties a behaviour to a character's input events and undoes temporary motor changes. Joining first
 * leaves the input joined before, so a behaviour follows one input at a time.
 */
#include "KitBehaviour.h"

#include "KitInput.h"
#include "KitMotor.h"

namespace kit {

KitInput* KitBehaviour::FindInput() { return GetComponentInParent<KitInput>(); }

KitMotor* KitBehaviour::FindMotor() {
  KitInput* input = FindInput();
  return input ? input->cc.Get() : nullptr;
}

void KitBehaviour::JoinInputEvents(KitInput& input, std::string updateName, std::function<void()> update,
                                   std::string fixedName, std::function<void()> fixedUpdate) {
  LeaveInputEvents();
  // Remove, then add: a subscription left by an earlier join under the same names goes first.
  input.onUpdate.Unsubscribe({this, updateName});
  input.onFixedUpdate.Unsubscribe({this, fixedName});
  // The handlers hold a handle to the behaviour and test it on each call, so one that outlives the
  // behaviour does nothing.
  eng::Ref<KitBehaviour> self(this);
  input.onUpdate.Subscribe({this, updateName}, [self, update = std::move(update)] {
    if (self.Get()) update();
  });
  input.onFixedUpdate.Subscribe({this, fixedName}, [self, fixedUpdate = std::move(fixedUpdate)] {
    if (self.Get()) fixedUpdate();
  });
  joined_ = &input;
  updateName_ = std::move(updateName);
  fixedName_ = std::move(fixedName);
}

void KitBehaviour::LeaveInputEvents() {
  if (KitInput* input = joined_.Get()) {
    input->onUpdate.Unsubscribe({this, updateName_});
    input->onFixedUpdate.Unsubscribe({this, fixedName_});
  }
  joined_.Reset();
}

void MotorOverride::Bind(KitMotor& motor) {
  // Changing motors restores the old one first, since the undo list belongs to a single motor.
  if (motor_.Get() != &motor) {
    Restore();
    motor_ = &motor;
  }
}

void MotorOverride::Restore() {
  // Newest first matters when a field was set twice: 5 to 2 to 1 is undone to 2, then 5.
  if (KitMotor* motor = motor_.Get())
    for (auto it = restore_.rbegin(); it != restore_.rend(); ++it) (*it)(*motor);
  restore_.clear();
}

}  // namespace kit
