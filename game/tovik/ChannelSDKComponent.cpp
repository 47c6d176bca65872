/*
 * Sends numbered requests to the host through GameEntry::CommonSDK and passes the result code of
 * an answer to a stored callback. A message id is the channel's base plus an event number: base
 * 100 and event 3 give 103, and the answer's id mod 100 gives 3 again.
 */
#include "ChannelSDKComponent.h"

#include "tovik/CommonSDKComponent.h"
#include "tovik/GameEntry.h"

namespace Tovik {

void ChannelSDKComponent::Send(int id, const std::optional<std::string>& text) {
  CommonSDKComponent* common = GameEntry::CommonSDK.Get();
  if (!common) {
    eng::Log::Error("GameEntry.CommonSDK is not set: request " + std::to_string(id) + " not sent");
    return;
  }
  common->SendNorraMessageToPlatform(id, text);
}

void ChannelSDKComponent::Common(const std::string& prefix, int eventid) {
  eng::Log::Info(prefix + std::to_string(eventid));
  Send(base_ + eventid, std::nullopt);
}

void ChannelSDKComponent::Request(const std::string& prefix, const std::optional<std::string>& text,
                                  SDKCallback& field, SDKCallback callback, int event) {
  eng::Log::Info(prefix + text.value_or(""));
  // Stored before sending so that the answer finds it. There is one slot per field: a second
  // request before the answer replaces the first callback.
  field = std::move(callback);
  Send(base_ + event, text);
}

void ChannelSDKComponent::Route(const SDKCallback& field, const nlohmann::json& message, int eventId) {
  auto it = message.find("iPararm1");
  if (it == message.end() || !it->is_number_integer()) {
    eng::Log::Error("host answer " + std::to_string(base_ + eventId) + " without an integer iPararm1 dropped");
    return;
  }
  // Capped before the cast, so a huge unsigned number can't turn negative.
  int64_t code = it->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT32_MAX))
                                          : it->get<int64_t>();
  // Without this, -4294967295 would narrow to 1 and count as a success.
  if (code > INT32_MAX || code < INT32_MIN) code = 0;  // any failure code will do; 1 is success
  RunCallback(field, static_cast<int>(code));
}

void ChannelSDKComponent::NoEvent(int eventId) {
  eng::Log::Error("PlatformMessage." + platformName_ + " No EventId:" + std::to_string(eventId));
}

}  // namespace Tovik
