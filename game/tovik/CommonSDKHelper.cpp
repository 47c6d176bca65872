#include "CommonSDKHelper.h"

#include <algorithm>
#include <cstdint>

#include "engine/json.h"
#include "tovik/GameEntry.h"

void CommonSDKHelper::OnMessageFromPlatform2Norra(const std::string& strJson) {
  std::string error;
  if (auto message = eng::ReadJson(strJson, "host message", error)) msgQueue.push_back(std::move(*message));
  else eng::Log::Error(error);
}

namespace {
// The channel component for a message id, tested in the routing order; null for any other id.
Tovik::ChannelSDKComponent* ChannelFor(int64_t id, const char*& property) {
  using Tovik::GameEntry;
  if (id >= 300 && id <= 399) return property = "HUAWEISDK", GameEntry::HUAWEISDK.Get();
  if (id >= 200 && id <= 299) return property = "VIVOSDK", GameEntry::VIVOSDK.Get();
  if (id >= 100 && id <= 199) return property = "OPPOSDK", GameEntry::OPPOSDK.Get();
  if (id >= 400 && id <= 499) return property = "OhayooSDK", GameEntry::OhayooSDK.Get();
  if (id >= 500 && id <= 599) return property = "XiaoMiSDK", GameEntry::XiaoMiSDK.Get();
  property = nullptr;
  return nullptr;
}
}  // namespace

void CommonSDKHelper::OnUpdate() {
  while (!msgQueue.empty()) {
    nlohmann::json message = std::move(msgQueue.front());
    msgQueue.pop_front();
    const nlohmann::json* idValue = message.is_object() && message.contains("iMsgId") ? &message["iMsgId"] : nullptr;
    if (!idValue || !idValue->is_number_integer()) {
      // A bad message ends this pass; the ones behind it go out in the next frame.
      eng::Log::Error("host message without an integer iMsgId dropped: " + message.dump());
      return;
    }
    // Ids far out of range (beyond 32 bits too) select nothing, like any other foreign id.
    int64_t id = idValue->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(idValue->get<uint64_t>(), 1000))
                                               : idValue->get<int64_t>();
    const char* property = nullptr;
    Tovik::ChannelSDKComponent* channel = ChannelFor(id, property);
    if (!property) continue;  // not a channel id: dropped silently
    if (!channel) {
      eng::Log::Error(std::string("host message ") + std::to_string(id) + " dropped: GameEntry." + property + " is not set");
      return;
    }
    // A failing callback is logged and does not hold up the messages behind it.
    GetEngine().Guard(&channel->Object(), "HandlerCallBack", [&] { channel->HandlerCallBack(static_cast<int>(id % 100), message); });
  }
}
