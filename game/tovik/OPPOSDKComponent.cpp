/*
 * Sends the OPPO channel's requests and hands their answers back. The slot and event number given
 * to Request must match a case in HandlerCallBack, or the answer never reaches the caller's
 * function. OPPOCommon sends a bare event number with no callback.
 */
#include "OPPOSDKComponent.h"

namespace Tovik {

void OPPOSDKComponent::OPPOCommon(int eventid) { Common("OPPO OPPOCommon =>", eventid); }

void OPPOSDKComponent::OPPOADInit(const std::optional<std::string>& strJson, SDKCallback callback) {
  Request("OPPO AD init =>", strJson, ADInitCallback, std::move(callback), EVENT_INITAD);
}

void OPPOSDKComponent::OPPOGameCenterInit(const std::optional<std::string>& str, SDKCallback callback) {
  Request("OPPO GameCenter Init =>", str, GameCenterCallback, std::move(callback), EVENT_INITGAMECENTER);
}

void OPPOSDKComponent::OPPOADVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("OPPO video play  =>", str, ADVideoCallback, std::move(callback), EVENT_ADVIDEO);
}

void OPPOSDKComponent::OPPOADInsterVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("OPPO inster video play  =>", str, ADInsterVideoCallback, std::move(callback), EVENT_ADINSERTVIDEO);
}

// Of the twelve events in the header, 1, 2, 5 and 8 have a slot. The others, such as 12 sent by
// the more-games button, would end in NoEvent if answered.
void OPPOSDKComponent::HandlerCallBack(int eventId, const nlohmann::json& message) {
  switch (eventId) {
    case 1: Route(ADInitCallback, message, eventId); break;
    case 2: Route(GameCenterCallback, message, eventId); break;
    case 5: Route(ADVideoCallback, message, eventId); break;
    case 8: Route(ADInsterVideoCallback, message, eventId); break;
    default: NoEvent(eventId); break;
  }
}

}  // namespace Tovik
