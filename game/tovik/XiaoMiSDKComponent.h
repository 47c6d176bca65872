/*
 * Declares the XiaoMi requests, the slots for their callbacks, and two ways of running a slot:
 * HandlerCallBack with an event number and JSON, or the small inline methods with a bare code.
 */
#pragma once
// The XiaoMi channel: message ids 500 to 599.
#include "tovik/ChannelSDKComponent.h"

namespace Tovik {

class XiaoMiSDKComponent : public ChannelSDKComponent {
 public:
  // Event numbers are per channel: 8 is EVENT_NATIVE here but EVENT_ADINSERTVIDEO in
  // VIVOSDKComponent, so one channel's constants cannot stand in for another's.
  static constexpr int32_t EVENT_INITAD = 1;
  static constexpr int32_t EVENT_INITGAMECENTER = 2;
  static constexpr int32_t EVENT_ADBANNER = 3;
  static constexpr int32_t EVENT_ADINSERT = 4;
  static constexpr int32_t EVENT_ADVIDEO = 5;
  static constexpr int32_t EVENT_ADKAIPING = 6;
  static constexpr int32_t EVENT_OYLOGIN = 7;
  static constexpr int32_t EVENT_NATIVE = 8;
  static constexpr int32_t EVENT_ADNATIVEADVERSE = 9;

  SDKCallback ADInitCallback;
  SDKCallback GameCenterCallback;
  SDKCallback ADVideoCallback;
  SDKCallback ADInsterVideoCallback;
  // XiaoMiLogin passes this slot under event 7. The start-up chain in UIComponent does not ask for
  // this login.
  SDKCallback HWLoginCallback;

  XiaoMiSDKComponent() : ChannelSDKComponent(500, "PLATFORM_XiaoMi") {}

  void XiaoMiCommon(int eventid);
  void XiaoMiADInit(const std::optional<std::string>& strJson, SDKCallback callback);
  void XiaoMiGameCenterInit(const std::optional<std::string>& str, SDKCallback callback);
  void XiaoMiLogin(const std::optional<std::string>& str, SDKCallback callback);
  void XiaoMiADVideoPlay(const std::optional<std::string>& str, SDKCallback callback);

  void HandlerCallBack(int eventId, const nlohmann::json& message) override;

  void XiaoMiADInitCallback(int code) { RunCallback(ADInitCallback, code); }
  void XiaoMiGameCenterCallback(int code) { RunCallback(GameCenterCallback, code); }
  void XiaoMiADVideoCallback(int code) { RunCallback(ADVideoCallback, code); }
  void XiaoMiADInsterVideoCallback(int code) { RunCallback(ADInsterVideoCallback, code); }
  void XiaoMiLoginCallback(int code) { RunCallback(HWLoginCallback, code); }
};

}  // namespace Tovik
