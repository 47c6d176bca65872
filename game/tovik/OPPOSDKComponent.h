/*
 * Ties the OPPO requests to their event numbers and callback slots on top of ChannelSDKComponent.
 * Requests with an answer go out through the named methods, the rest through OPPOCommon. Answers
 * come in as JSON through HandlerCallBack or as a bare code through the callback methods, and both
 * ways end at the same slots.
 */
#pragma once
// The OPPO channel: message ids 100 to 199.
#include "tovik/ChannelSDKComponent.h"

namespace Tovik {

class OPPOSDKComponent : public ChannelSDKComponent {
 public:
  static constexpr int32_t EVENT_INITAD = 1;
  static constexpr int32_t EVENT_INITGAMECENTER = 2;
  static constexpr int32_t EVENT_ADBANNER = 3;
  static constexpr int32_t EVENT_ADINSERT = 4;
  static constexpr int32_t EVENT_ADVIDEO = 5;
  static constexpr int32_t EVENT_ADKAIPING = 6;
  static constexpr int32_t EVENT_OPPOLOGIN = 7;
  static constexpr int32_t EVENT_ADINSERTVIDEO = 8;
  // Callers pass 9 to 12 to OPPOCommon as plain numbers, as GameMainSet does, so renumbering here
  // does not reach them.
  static constexpr int32_t EVENT_ADNATIVEADVERSE = 9;
  static constexpr int32_t EVENT_ADNATIVEBANNER = 10;
  static constexpr int32_t EVENT_ADICON = 11;
  static constexpr int32_t EVENT_MORE = 12;

  SDKCallback ADInitCallback;
  SDKCallback GameCenterCallback;
  SDKCallback ADVideoCallback;
  SDKCallback ADInsterVideoCallback;

  OPPOSDKComponent() : ChannelSDKComponent(100, "PLATFORM_OPPO") {}

  void OPPOCommon(int eventid);
  void OPPOADInit(const std::optional<std::string>& strJson, SDKCallback callback);
  void OPPOGameCenterInit(const std::optional<std::string>& str, SDKCallback callback);
  void OPPOADVideoPlay(const std::optional<std::string>& str, SDKCallback callback);
  void OPPOADInsterVideoPlay(const std::optional<std::string>& str, SDKCallback callback);

  void HandlerCallBack(int eventId, const nlohmann::json& message) override;

  // A bare code goes straight to the slot here; no event number or JSON message is involved.
  void OPPOADInitCallback(int code) { RunCallback(ADInitCallback, code); }
  void OPPOGameCenterCallback(int code) { RunCallback(GameCenterCallback, code); }
  void OPPOADVideoCallback(int code) { RunCallback(ADVideoCallback, code); }
  void OPPOADInsterVideoCallback(int code) { RunCallback(ADInsterVideoCallback, code); }
};

}  // namespace Tovik
