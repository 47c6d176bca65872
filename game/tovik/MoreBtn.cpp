/*
 * Shows the button when either the host's channel or the ad platform says OPPO. The click listener
 * is added first in both cases, and visibility is settled last.
 */
#include "MoreBtn.h"

#include "tovik/ADSDK.h"
#include "tovik/GameEntry.h"
#include "tovik/PlatformMessage.h"

void MoreBtn::OnStart() {
  bool oppo = Tovik::PlatformMessage::mChannel == Tovik::PlatformMessage::PLATFORM_OPPO ||
              Tovik::ADParam::ADSDK::platform == Tovik::ADParam::Platform::oppoApk;
  if (auto* button = GetComponent<eng::Button>()) {
    eng::Ref<MoreBtn> self(this);
    button->onClick.AddListener([self] {
      if (auto* m = self.Get()) m->MoreGameBtnOnClick();
    });
  }
  Object().SetActive(oppo);
}

void MoreBtn::MoreGameBtnOnClick() { Tovik::GameEntry::OPPOSDK->OPPOCommon(12); }
