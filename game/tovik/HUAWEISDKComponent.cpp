/*
 * Sends the HUAWEI channel's requests and hands their answers back. A request that takes a
 * callback gives the base class's Request a slot and an event number, and HandlerCallBack passes
 * the same slot to Route when that number comes in. A new request of this kind therefore needs its
 * pair in both places.
 */
#include "HUAWEISDKComponent.h"

namespace Tovik {

void HUAWEISDKComponent::HUAWEICommon(int eventid) { Common("HUAWEI HUAWEICommon =>", eventid); }

void HUAWEISDKComponent::HUAWEIADInit(const std::optional<std::string>& strJson, SDKCallback callback) {
  Request("HUAWEI AD init =>", strJson, ADInitCallback, std::move(callback), EVENT_INITAD);
}

void HUAWEISDKComponent::HUAWEIGameCenterInit(const std::optional<std::string>& str, SDKCallback callback) {
  Request("HUAWEI GameCenter Init =>", str, GameCenterCallback, std::move(callback), EVENT_INITGAMECENTER);
}

void HUAWEISDKComponent::HUAWEILogin(const std::optional<std::string>& str, SDKCallback callback) {
  Request("HUAWEI Login =>", str, HWLoginCallback, std::move(callback), EVENT_HWLOGIN);
}

void HUAWEISDKComponent::HUAWEIADVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("HUAWEI video play  =>", str, ADVideoCallback, std::move(callback), EVENT_ADVIDEO);
}

void HUAWEISDKComponent::HUAWEIADInsterVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("HUAWEI inster video play  =>", str, ADInsterVideoCallback, std::move(callback), EVENT_ADINSERTVIDEO);
}

// The labels are the EVENT_ values written out. Events 3, 4 and 6 can be sent through HUAWEICommon
// but have no slot, so an answer under one of them ends in NoEvent.
void HUAWEISDKComponent::HandlerCallBack(int eventId, const nlohmann::json& message) {
  switch (eventId) {
    case 1: Route(ADInitCallback, message, eventId); break;
    case 2: Route(GameCenterCallback, message, eventId); break;
    case 5: Route(ADVideoCallback, message, eventId); break;
    case 7: Route(HWLoginCallback, message, eventId); break;
    case 8: Route(ADInsterVideoCallback, message, eventId); break;
    default: NoEvent(eventId); break;
  }
}

}  // namespace Tovik
