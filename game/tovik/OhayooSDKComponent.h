/*
 * Ties the Ohayoo requests to their event numbers and callback slots on top of
 * ChannelSDKComponent. Named methods send requests that carry a callback, and OhayooCommon sends
 * an event number alone. Answers come in as JSON through HandlerCallBack or as a bare code through
 * the callback methods.
 */
#pragma once
// The Ohayoo channel: message ids 400 to 499.
#include "tovik/ChannelSDKComponent.h"

namespace Tovik {

class OhayooSDKComponent : public ChannelSDKComponent {
 public:
  static constexpr int32_t EVENT_INITAD = 1;
  static constexpr int32_t EVENT_INITGAMECENTER = 2;
  static constexpr int32_t EVENT_ADBANNER = 3;
  static constexpr int32_t EVENT_ADINSERT = 4;
  static constexpr int32_t EVENT_ADVIDEO = 5;
  static constexpr int32_t EVENT_ADKAIPING = 6;
  static constexpr int32_t EVENT_OYLOGIN = 7;
  // From 8 on the numbers part from the OPPO and HUAWEI lists, so an event number means nothing
  // without its channel.
  static constexpr int32_t EVENT_SwitchAccount = 8;
  static constexpr int32_t EVENT_SwitchBindAccount = 9;
  static constexpr int32_t EVENT_OPENPRIVACY = 10;

  SDKCallback ADInitCallback;
  SDKCallback GameCenterCallback;
  SDKCallback ADVideoCallback;
  SDKCallback ADInsterVideoCallback;
  // This is the login slot of this channel despite its prefix: OhayooLogin passes it to Request,
  // and event 7 routes to it.
  SDKCallback HWLoginCallback;

  OhayooSDKComponent() : ChannelSDKComponent(400, "PLATFORM_Ohayoo") {}

  void OhayooCommon(int eventid);
  void OhayooADInit(const std::optional<std::string>& strJson, SDKCallback callback);
  void OhayooGameCenterInit(const std::optional<std::string>& str, SDKCallback callback);
  void OhayooLogin(const std::optional<std::string>& str, SDKCallback callback);
  void OhayooADVideoPlay(const std::optional<std::string>& str, SDKCallback callback);

  void HandlerCallBack(int eventId, const nlohmann::json& message) override;

  void OhayooADInitCallback(int code) { RunCallback(ADInitCallback, code); }
  void OhayooGameCenterCallback(int code) { RunCallback(GameCenterCallback, code); }
  void OhayooADVideoCallback(int code) { RunCallback(ADVideoCallback, code); }
  void OhayooADInsterVideoCallback(int code) { RunCallback(ADInsterVideoCallback, code); }
  void OhayooLoginCallback(int code) { RunCallback(HWLoginCallback, code); }
};

}  // namespace Tovik
