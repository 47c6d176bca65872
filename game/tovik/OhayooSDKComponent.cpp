/*
 * Sends the Ohayoo channel's requests and hands their answers back. Each request with a callback
 * pairs a slot with an event number, and HandlerCallBack must hold the same pair. OhayooCommon
 * covers events that need no callback.
 */
#include "OhayooSDKComponent.h"

namespace Tovik {

void OhayooSDKComponent::OhayooCommon(int eventid) { Common("Ohayoo OhayooCommon =>", eventid); }

void OhayooSDKComponent::OhayooADInit(const std::optional<std::string>& strJson, SDKCallback callback) {
  Request("Ohayoo AD init =>", strJson, ADInitCallback, std::move(callback), EVENT_INITAD);
}

void OhayooSDKComponent::OhayooGameCenterInit(const std::optional<std::string>& str, SDKCallback callback) {
  Request("Ohayoo GameCenter Init =>", str, GameCenterCallback, std::move(callback), EVENT_INITGAMECENTER);
}

void OhayooSDKComponent::OhayooLogin(const std::optional<std::string>& str, SDKCallback callback) {
  Request("Ohayoo Login =>", str, HWLoginCallback, std::move(callback), EVENT_OYLOGIN);
}

void OhayooSDKComponent::OhayooADVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("Ohayoo video play  =>", str, ADVideoCallback, std::move(callback), EVENT_ADVIDEO);
}

// There is no case 8: on this channel 8 is EVENT_SwitchAccount, not the insert video it means for
// OPPO and HUAWEI, so it ends in NoEvent.
void OhayooSDKComponent::HandlerCallBack(int eventId, const nlohmann::json& message) {
  switch (eventId) {
    case 1: Route(ADInitCallback, message, eventId); break;
    case 2: Route(GameCenterCallback, message, eventId); break;
    case 5: Route(ADVideoCallback, message, eventId); break;
    case 7: Route(HWLoginCallback, message, eventId); break;
    default: NoEvent(eventId); break;
  }
}

}  // namespace Tovik
