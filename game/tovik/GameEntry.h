#pragma once
// The framework root: finds its child components once and publishes them, so every part of
// the game reaches the bridge, the channels, the consent page and the scene loader here.
#include "engine/engine.h"
#include "tovik/CommonSDKComponent.h"
#include "tovik/HUAWEISDKComponent.h"
#include "tovik/OPPOSDKComponent.h"
#include "tovik/OhayooSDKComponent.h"
#include "tovik/VIVOSDKComponent.h"
#include "tovik/XiaoMiSDKComponent.h"

namespace Tovik {

class UIComponent;
class SceneComponent;

class GameEntry : public eng::Component {
 public:
  static inline eng::Ref<CommonSDKComponent> CommonSDK;
  static inline eng::Ref<VIVOSDKComponent> VIVOSDK;
  static inline eng::Ref<HUAWEISDKComponent> HUAWEISDK;
  static inline eng::Ref<OPPOSDKComponent> OPPOSDK;
  static inline eng::Ref<OhayooSDKComponent> OhayooSDK;
  static inline eng::Ref<XiaoMiSDKComponent> XiaoMiSDK;
  static inline eng::Ref<UIComponent> UI;
  static inline eng::Ref<SceneComponent> Scene;

  void OnCreate() override { InitCustomComponents(); }
  void OnStart() override;

  void InitCustomComponents();
  // Reads the host's platform information into PlatformMessage.
  void GetPlatformInfoSave();
  // Reads the remote switch file.
  eng::Routine GetRequest();

  // Applies a "getInfo" text; what is missing or malformed falls back to channel 0 and empty
  // texts, with a warning naming it.
  static void ApplyPlatformInfo(const std::string& text);
  // Applies a remote switch answer body for the current channel.
  static void ApplySwitchBody(const std::string& body);
};

}  // namespace Tovik
