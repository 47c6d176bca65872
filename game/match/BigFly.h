#pragma once
// Two hooks of the plane's flight for scene bindings; they do nothing.
#include "engine/object.h"

class BigFly : public eng::Component {
 public:
  void StartFly() {}
  void EndFly() {}
  const eng::OperationTable* Operations() const override {
    static const eng::OperationTable table{eng::Op("StartFly", &BigFly::StartFly), eng::Op("EndFly", &BigFly::EndFly)};
    return &table;
  }
};
