#pragma once
// The match's named on-screen buttons. Widgets press a name; the character, the parachute
// and the car triggers poll the flag once a frame and act on every frame it is true.
// How long a flag stays true depends on the press: a tap, a long press, or a hold that
// lasts until its release.
#include <map>
#include <string>

#include "KitSeams.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

class InputSimulation : public eng::Component, public kit::ButtonSource {
 public:
  static eng::Ref<InputSimulation> Instance;
  // Kept for the whole run, so a poller needs no reference to the component; each new
  // InputSimulation starts it afresh.
  static std::map<std::string, bool> buttonStates;

  static constexpr double kTapSeconds = 0.01;
  static constexpr double kLongPressSeconds = 0.3;

  void OnCreate() override;

  void SetButtonDown(const std::string& buttonName);
  void SetButtonDown_long(const std::string& buttonName);
  void SetButtonDownStay(const std::string& buttonName);
  void SetButtonUp(const std::string& buttonName);
  // False, with an error logged, for a name nobody registered.
  static bool GetButtonState(const std::string& buttonName);
  // The kit polls the flags through this.
  bool ButtonPressed(const std::string& name) const override { return GetButtonState(name); }

  const eng::OperationTable* Operations() const override;

 private:
  eng::Routine ReleaseAfter(std::string buttonName, double seconds);
};
