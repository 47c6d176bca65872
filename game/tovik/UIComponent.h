#pragma once
// The consent page and the channel start-up chain: advice page, user protocol, then advert
// service -> splash advert -> game centre -> (HUAWEI) login, and finally the main-menu scene.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "tovik/AdParamScriptObject.h"

namespace Tovik {

class UIComponent : public eng::Component {
 public:
  std::shared_ptr<const ADParam::AdParamScriptObject> startAllData;
  eng::ObjectRef mysdk;
  eng::ObjectRef pag_Advise;
  eng::ObjectRef pag_Protocol;
  eng::ObjectRef pag_hwlogin;
  eng::Ref<eng::Button> btn_close;
  eng::Ref<eng::Button> btn_ok;
  eng::Ref<eng::Button> btn_no;
  eng::ObjectRef pag_btn;
  eng::Ref<eng::RectTransform> rt_mask;
  eng::Ref<eng::RectTransform> rt_content;
  eng::Ref<eng::Text> text_protocol;
  std::string comp;
  std::string versionNum;
  eng::Ref<eng::Transform> adviseComp;
  int32_t ageIndex = 0;
  eng::Ref<eng::Transform> age;
  float delay = 3;

  void OnCreate() override;

  void OnShow();
  void OnClickBtnClose();
  void OnClickBtnNO();
  void OnClickBtnOK();

  const eng::OperationTable* Operations() const override {
    static const eng::OperationTable t{eng::Op("gameIn", &UIComponent::gameIn)};
    return &t;
  }

 private:
  eng::Ref<eng::Transform> adviseNUM;
  // An advert-service or game-centre answer failed: the chain's later advert steps are skipped.
  bool chainFailed_ = false;
  // The chain runs once per start, however many ways ask for it; so does entering the game.
  bool chainStarted_ = false;
  bool gameEntered_ = false;

  void initoffcial();
  // The channel's advert-service request, or straight on to the game where there is none.
  void RequestADInit();
  void PlatformADinitCallBack(int code);
  void PlatformGameCenterinitCallBack(int code);
  void PlatformHWloginCallBack(int code);
  void RequestHWLogin();
  void gameIn();
};

}  // namespace Tovik
