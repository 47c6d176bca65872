#pragma once
// A widget that holds one named virtual button of the registry down on one press and lets
// it go on the next.
#include <string>

#include "engine/object.h"

class vButtonOnOFF : public eng::Component {
 public:
  bool isInUse = false;
  std::string Name;

  void SetDownState();
  void SetUpState();

  const eng::OperationTable* Operations() const override;
};
