#pragma once
// The bridge's receiving side, on the hidden receiver object: host answers are queued as they
// arrive and dispatched by message id in the next per-frame pass.
#include <deque>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

class CommonSDKHelper : public eng::Component {
 public:
  std::deque<nlohmann::json> msgQueue;

  // Invoked by the host through the engine's host-to-scene messages.
  void OnMessageFromPlatform2Norra(const std::string& strJson);
  // The dispatch pass.
  void OnUpdate() override;

  const eng::OperationTable* Operations() const override {
    static const eng::OperationTable t{eng::Op("OnMessageFromPlatform2Norra", &CommonSDKHelper::OnMessageFromPlatform2Norra)};
    return &t;
  }
};
