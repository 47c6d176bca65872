/*
 * Keeps a pressed or released state per button name, which GetButtonState reads back. A tap or
 * long press sets the state and starts ReleaseAfter to clear it later, while SetButtonDownStay
 * holds it until something releases that name. The states are static, so all instances share one
 * map.
 */
#include "input/InputSimulation.h"

#include "engine/engine.h"

eng::Ref<InputSimulation> InputSimulation::Instance;
std::map<std::string, bool> InputSimulation::buttonStates;
static const eng::StaticReset kResetButtons("InputSimulation", [] {
  InputSimulation::Instance.Reset();
  InputSimulation::buttonStates.clear();
});

void InputSimulation::OnCreate() {
  Instance = this;
  // Starts from a clean map, so names added by earlier presses are dropped.
  buttonStates = {};
  for (const char* name : {"Action", "Shoot", "Car", "Jump", "Sprint", "Reload", "Crouch", "Aim", "Parachute", "Scope"})
    buttonStates[name] = false;
}

void InputSimulation::SetButtonDown(const std::string& buttonName) {
  buttonStates[buttonName] = true;
  StartRoutine(ReleaseAfter(buttonName, kTapSeconds));
}

void InputSimulation::SetButtonDown_long(const std::string& buttonName) {
  buttonStates[buttonName] = true;
  StartRoutine(ReleaseAfter(buttonName, kLongPressSeconds));
}

// Starts no timer, but a release still pending from an earlier tap of this name will clear it.
void InputSimulation::SetButtonDownStay(const std::string& buttonName) { buttonStates[buttonName] = true; }

void InputSimulation::SetButtonUp(const std::string& buttonName) { buttonStates[buttonName] = false; }

bool InputSimulation::GetButtonState(const std::string& buttonName) {
  auto it = buttonStates.find(buttonName);
  // Looks up without inserting; the setters do insert, so a name once set is known here.
  if (it == buttonStates.end()) {
    eng::Log::Error("InputSimulation: no button named \"" + buttonName + "\"");
    return false;
  }
  return it->second;
}

// Not cancelled by later presses: the earliest due release of a name clears it.
eng::Routine InputSimulation::ReleaseAfter(std::string buttonName, double seconds) {
  // The name is taken by value because the routine outlives the call that started it.
  co_await eng::WaitSeconds(seconds);
  SetButtonUp(buttonName);
}

const eng::OperationTable* InputSimulation::Operations() const {
  static const eng::OperationTable table{
      eng::Op("SetButtonDown", &InputSimulation::SetButtonDown),
      eng::Op("SetButtonDown_long", &InputSimulation::SetButtonDown_long),
      eng::Op("SetButtonDownStay", &InputSimulation::SetButtonDownStay),
      eng::Op("SetButtonUp", &InputSimulation::SetButtonUp),
  };
  return &table;
}
