#pragma once
// The bridge's sending side: the host activity, and the receiver object the host answers to.
#include <optional>
#include <string>

#include "engine/engine.h"

class CommonSDKHelper;

class CommonSDKComponent : public eng::Component {
 public:
  static constexpr const char* ReceiverName = "NorraKorpus4Platform";

  eng::ObjectRef m_PlatformObject;
  eng::HostActivity* m_GameHelperJavaClass = nullptr;  // owned by the engine; null without a host
  eng::Ref<CommonSDKHelper> m_CommonSDKHelper;

  void OnCreate() override { Init(); }

  void Init();
  // Hands one request to the host; nothing at all without a host.
  void SendNorraMessageToPlatform(int iMsgId, const std::optional<std::string>& strJson);
  // The host's "getInfo" text; empty without a host.
  std::string GetPlatformInfo();
};
