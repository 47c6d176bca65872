/*
 * Declares four requests that take an answer callback and one, VIVOCommon, that takes only an
 * event number. Each of the four has its own slot, so requests of different kinds can wait at the
 * same time without sharing one.
 */
#pragma once
// The VIVO channel: message ids 200 to 299.
#include "tovik/ChannelSDKComponent.h"

namespace Tovik {

class VIVOSDKComponent : public ChannelSDKComponent {
 public:
  // The values also appear as plain numbers in HandlerCallBack's cases, so a change here has to be
  // made there too.
  static constexpr int32_t EVENT_INITAD = 1;
  static constexpr int32_t EVENT_INITGAMECENTER = 2;
  static constexpr int32_t EVENT_ADBANNER = 3;
  static constexpr int32_t EVENT_ADINSERT = 4;
  static constexpr int32_t EVENT_ADVIDEO = 5;
  static constexpr int32_t EVENT_ADKAIPING = 6;
  static constexpr int32_t EVENT_ADINSERTVIDEO = 8;
  static constexpr int32_t EVENT_ADINSERTIMAGE = 9;
  static constexpr int32_t EVENT_ADMODELVIEW = 10;
  static constexpr int32_t EVENT_ADICON = 11;

  SDKCallback ADInitCallback;
  SDKCallback GameCenterCallback;
  SDKCallback ADVideoCallback;
  SDKCallback ADInsterVideoCallback;

  VIVOSDKComponent() : ChannelSDKComponent(200, "PLATFORM_VIVO") {}

  void VIVOCommon(int eventid);
  void VIVOADInit(const std::optional<std::string>& strJson, SDKCallback callback);
  void VIVOGameCenterInit(const std::optional<std::string>& str, SDKCallback callback);
  void VIVOADVideoPlay(const std::optional<std::string>& str, SDKCallback callback);
  void VIVOADInsterVideoPlay(const std::optional<std::string>& str, SDKCallback callback);

  void HandlerCallBack(int eventId, const nlohmann::json& message) override;

  // Runs the slot that case 1 of HandlerCallBack uses, but from a bare code instead of a JSON
  // message.
  void VIVOADInitCallback(int code) { RunCallback(ADInitCallback, code); }
  void VIVOGameCenterCallback(int code) { RunCallback(GameCenterCallback, code); }
  void VIVOADVideoCallback(int code) { RunCallback(ADVideoCallback, code); }
  void VIVOADInsterVideoCallback(int code) { RunCallback(ADInsterVideoCallback, code); }
};

}  // namespace Tovik
