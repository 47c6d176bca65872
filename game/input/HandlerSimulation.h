#pragma once
// Presses and releases named virtual buttons of the engine's virtual-input registry.
#include <string>

#include "engine/handle.h"
#include "engine/object.h"

class HandlerSimulation : public eng::Component {
 public:
  static eng::Ref<HandlerSimulation> Instance;

  void OnCreate() override { Instance = this; }
  void SetDownState(const std::string& name);
  void SetUpState(const std::string& name);

  const eng::OperationTable* Operations() const override;
};
