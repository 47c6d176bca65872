#pragma once
// The advice and privacy-consent panel: on a first start the advice page, then the privacy
// panel that only "ysok" leaves for the game; later starts go on by themselves.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "tovik/AdParamScriptObject.h"

namespace Tovik::ADParam {

class StartAll : public eng::Component {
 public:
  bool InAdvise = false;
  eng::Ref<eng::Transform> StartAllPanel;
  std::shared_ptr<const AdParamScriptObject> startAllData;
  std::string YSCompany = "云川科技有限公司";
  std::string company;
  std::string accession;
  int32_t age = 12;
  std::string StorageKey = "ruvo";
  eng::Ref<eng::Transform> advise;
  eng::Ref<eng::Transform> YS;
  eng::Ref<eng::Button> ysok;
  eng::Ref<eng::Button> ysno;
  eng::Ref<eng::Button> ysknow;
  eng::Ref<eng::Transform> ageP;

  void OnCreate() override;
  void OnStart() override;

  void YSshow();
  void finish();
  // The privacy request to the host; no answer is awaited.
  void YSAgain();

  const eng::OperationTable* Operations() const override {
    static const eng::OperationTable t{eng::Op("YSshow", &StartAll::YSshow), eng::Op("finish", &StartAll::finish)};
    return &t;
  }
};

}  // namespace Tovik::ADParam
