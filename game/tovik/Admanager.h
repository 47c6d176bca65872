#pragma once
// Turns the advert service's requests into channel requests for the active channel.
#include <functional>

#include "engine/engine.h"

namespace Tovik::ADParam {

class Admanager : public eng::Component {
 public:
  eng::ObjectRef top;                // when set, OPPO gets no banner or native requests
  eng::Ref<eng::Transform> moreBtn;  // shown on OPPO only
  int32_t touchNum = 0;

  void OnStart() override;

  void showBannerAD();
  void showNativeAD();
  void WatchVideo(std::function<void()> action);
  void moregame();
  void touchGame();

 private:
  static void videoReward(const std::function<void()>& action);
};

}  // namespace Tovik::ADParam
