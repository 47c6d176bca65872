#pragma once
// The base of the behaviours that run inside a character's kit input: it finds the
// character's input and motor up the hierarchy, joins the input's per-frame and
// physics-step events (and leaves them again when the behaviour goes), and lends its
// subclasses a scoped override of motor fields.
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace kit {

class KitInput;
class KitMotor;

class KitBehaviour : public eng::Component {
 public:
  void OnDestroy() override { LeaveInputEvents(); }

 protected:
  // The kit input on this object or up the hierarchy; null when there is none.
  KitInput* FindInput();
  // The motor that kit input steers; null without input or motor.
  KitMotor* FindMotor();
  // Joins the input's per-frame event as `updateName` and its physics-step event as
  // `fixedName` (a subscription of the same names made before is replaced, not doubled).
  // The handlers run only while this behaviour lives.
  void JoinInputEvents(KitInput& input, std::string updateName, std::function<void()> update, std::string fixedName,
                       std::function<void()> fixedUpdate);
  void LeaveInputEvents();

 private:
  eng::Ref<KitInput> joined_;
  std::string updateName_, fixedName_;
};

// Fields of one motor set for a while: each Set remembers the field's value before it, and
// Restore (or the end of the override) puts every one back, newest first, so what a
// behaviour changes and what it restores cannot drift apart. A motor gone by then is left.
class MotorOverride {
 public:
  MotorOverride() = default;
  MotorOverride(const MotorOverride&) = delete;
  MotorOverride& operator=(const MotorOverride&) = delete;
  ~MotorOverride() { Restore(); }

  template <class V>
  void Set(KitMotor& motor, V KitMotor::*field, V value);
  void Restore();
  bool Active() const { return !restore_.empty(); }

 private:
  void Bind(KitMotor& motor);
  eng::Ref<KitMotor> motor_;
  std::vector<std::function<void(KitMotor&)>> restore_;
};

template <class V>
void MotorOverride::Set(KitMotor& motor, V KitMotor::*field, V value) {
  Bind(motor);
  restore_.push_back([field, old = motor.*field](KitMotor& m) { m.*field = old; });
  motor.*field = value;
}

}  // namespace kit
