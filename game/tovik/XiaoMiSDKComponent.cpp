/*
 * Sends the XiaoMi channel's requests and routes their answers by event number. The slot given to
 * Request and the slot in the matching case must be the same one, because the answer finds its
 * caller through that slot.
 */
#include "XiaoMiSDKComponent.h"

namespace Tovik {

void XiaoMiSDKComponent::XiaoMiCommon(int eventid) { Common("XiaoMi XiaoMiCommon =>", eventid); }

void XiaoMiSDKComponent::XiaoMiADInit(const std::optional<std::string>& strJson, SDKCallback callback) {
  Request("XiaoMi AD init =>", strJson, ADInitCallback, std::move(callback), EVENT_INITAD);
}

void XiaoMiSDKComponent::XiaoMiGameCenterInit(const std::optional<std::string>& str, SDKCallback callback) {
  Request("XiaoMi GameCenter Init =>", str, GameCenterCallback, std::move(callback), EVENT_INITGAMECENTER);
}

void XiaoMiSDKComponent::XiaoMiLogin(const std::optional<std::string>& str, SDKCallback callback) {
  Request("XiaoMi Login =>", str, HWLoginCallback, std::move(callback), EVENT_OYLOGIN);
}

void XiaoMiSDKComponent::XiaoMiADVideoPlay(const std::optional<std::string>& str, SDKCallback callback) {
  Request("XiaoMi video play  =>", str, ADVideoCallback, std::move(callback), EVENT_ADVIDEO);
}

void XiaoMiSDKComponent::HandlerCallBack(int eventId, const nlohmann::json& message) {
  // 1, 2, 5 and 7 are EVENT_INITAD, EVENT_INITGAMECENTER, EVENT_ADVIDEO and EVENT_OYLOGIN. Other
  // numbers, 8 and 9 among them, end in NoEvent.
  switch (eventId) {
    case 1: Route(ADInitCallback, message, eventId); break;
    case 2: Route(GameCenterCallback, message, eventId); break;
    case 5: Route(ADVideoCallback, message, eventId); break;
    case 7: Route(HWLoginCallback, message, eventId); break;
    default: NoEvent(eventId); break;
  }
}

}  // namespace Tovik
