#pragma once
// The channel test panel: names the channel, shows the contact line, and sends one channel
// request per numbered button, counting rewarded videos watched to the end.
#include <vector>

#include "engine/engine.h"

class GameMainSet : public eng::Component {
 public:
  static constexpr int ButtonCount = 11;

  eng::Ref<eng::Transform> cube;
  eng::Ref<eng::Text> channel;
  eng::Ref<eng::Text> emil;
  eng::Ref<eng::Text> video;
  eng::ObjectRef start;
  eng::ObjectRef test;
  eng::Ref<eng::Button> btn_more;
  eng::Ref<eng::Button> btn_yszc;
  eng::Ref<eng::Button> btn_start;
  std::vector<eng::Ref<eng::Button>> btns;
  int32_t videoNum = 0;

  void OnStart() override;
  void OnUpdate() override;

  void OnClickBtns(int id);
  void SDK1();
  void SDK2();
  void SDK3();
  void SDK4();
  void SDK5() {}
  void SDK6();
  void SDK7();
  void SDK8();
  void SDK9();
  void SDK10();
  void SDK11();
  void OnClickBtnStart();
  void OnClickBtnReturn();
  void OnClickBtnYSZC();

  const eng::OperationTable* Operations() const override {
    using G = GameMainSet;
    static const eng::OperationTable t{
        eng::Op("SDK1", &G::SDK1),   eng::Op("SDK2", &G::SDK2),   eng::Op("SDK3", &G::SDK3),
        eng::Op("SDK4", &G::SDK4),   eng::Op("SDK5", &G::SDK5),   eng::Op("SDK6", &G::SDK6),
        eng::Op("SDK7", &G::SDK7),   eng::Op("SDK8", &G::SDK8),   eng::Op("SDK9", &G::SDK9),
        eng::Op("SDK10", &G::SDK10), eng::Op("SDK11", &G::SDK11), eng::Op("OnClickBtns", &G::OnClickBtns)};
    return &t;
  }

 private:
  // Numbered button `number` (1-based) greyed out; a panel short of buttons is tolerated.
  void Grey(int number);
  // The callback that counts a rewarded video watched to the end.
  std::function<void(int)> Counter();
};
