/*
 * Sends the VIVO channel's requests and routes the answers to their callbacks. A request passes
 * the base class a callback slot, the new callback and an event number; HandlerCallBack later
 * picks the slot from the event number it is given.
 */
#include "VIVOSDKComponent.h"

namespace Tovik {

void VIVOSDKComponent::VIVOCommon(int eventid) { Common("VIVO VIVOCommon =>", eventid); }

void VIVOSDKComponent::VIVOADInit(const std::optional<std::string>& strJson, SDKCallback callback) {
  Request("VIVO AD init =>", strJson, ADInitCallback, std::move(callback), EVENT_INITAD);
}

void VIVOSDKComponent::VIVOGameCenterInit(const std::optional<std::string>& str, SDKCallback callback) {
  Request("VIVO GameCenter Init =>", str, GameCenterCallback, std::move(callback), EVENT_INITGAMECENTER);
}

void VIVOSDKComponent::VIVOADVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("VIVO video play  =>", str, ADVideoCallback, std::move(callback), EVENT_ADVIDEO);
}

void VIVOSDKComponent::VIVOADInsterVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("VIVO inster video play  =>", str, ADInsterVideoCallback, std::move(callback), EVENT_ADINSERTVIDEO);
}

void VIVOSDKComponent::HandlerCallBack(int eventId, const nlohmann::json& message) {
  switch (eventId) {
    // The literals have to equal the EVENT_ constants the requests send, or an answer would reach
    // the wrong slot. Event 6, which UIComponent sends through VIVOCommon, has no case and would
    // end in NoEvent.
    case 1: Route(ADInitCallback, message, eventId); break;
    case 2: Route(GameCenterCallback, message, eventId); break;
    case 5: Route(ADVideoCallback, message, eventId); break;
    case 8: Route(ADInsterVideoCallback, message, eventId); break;
    default: NoEvent(eventId); break;
  }
}

}  // namespace Tovik
