#pragma once
// The more-games button: visible on OPPO builds only; a click opens the channel's page.
#include "engine/engine.h"

class MoreBtn : public eng::Component {
 public:
  void OnStart() override;
  void MoreGameBtnOnClick();
};
