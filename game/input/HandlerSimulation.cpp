/*
 * Forwards button presses and releases by name to the engine's virtual input, and offers both as
 * named operations.
 */
#include "input/HandlerSimulation.h"

#include "engine/engine.h"

eng::Ref<HandlerSimulation> HandlerSimulation::Instance;
// The handle is static and outlives any one component, so a reset callback empties it.
static const eng::StaticReset kResetHandler("HandlerSimulation", [] { HandlerSimulation::Instance.Reset(); });

void HandlerSimulation::SetDownState(const std::string& name) {
  eng::Log::Info(name);
  GetEngine().GetVirtualInput().PressButton(name);
}

void HandlerSimulation::SetUpState(const std::string& name) { GetEngine().GetVirtualInput().ReleaseButton(name); }

const eng::OperationTable* HandlerSimulation::Operations() const {
  static const eng::OperationTable table{
      eng::Op("SetDownState", &HandlerSimulation::SetDownState),
      eng::Op("SetUpState", &HandlerSimulation::SetUpState),
  };
  return &table;
}
