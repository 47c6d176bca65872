/*
 * Wires a panel for trying one channel's requests by hand. OnStart fills the texts and buttons
 * from PlatformMessage; a numbered click then goes through OnClickBtns, which invokes the SDK
 * operation of that number, and several of those pick their component by mChannel. Video answers
 * come back through the function Counter builds, which raises videoNum. PlatformMessage must be
 * filled before OnStart, and the GameEntry components before the first numbered click.
 */
#include "GameMainSet.h"

#include "tovik/GameEntry.h"
#include "tovik/PlatformMessage.h"
#include "tovik/UIComponent.h"

namespace {
using Tovik::GameEntry;
using PM = Tovik::PlatformMessage;
}  // namespace

void GameMainSet::OnStart() {
  // 1.
  std::string contact = emil->text;
  // The search resumes after the inserted text, so an mQQ that itself held the placeholder could
  // not loop forever. With mQQ "12345", "QQ @Pararm1" becomes "QQ 12345" and the search goes on
  // from 3 + 5 = 8.
  for (size_t at = contact.find("@Pararm1"); at != std::string::npos; at = contact.find("@Pararm1", at + PM::mQQ.size()))
    contact.replace(at, 8, PM::mQQ);
  emil->text = contact;
  // 2.
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: channel->text = "OPPO"; break;
    case PM::PLATFORM_VIVO: channel->text = "VIVO"; break;
    case PM::PLATFORM_HUAWEI:
      channel->text = "华为";
      // On this channel the contact line's whole parent is hidden, not just the text; a line
      // without a parent stays visible.
      if (eng::Transform* parent = emil->GetTransform().Parent()) parent->Object().SetActive(false);
      break;
    case PM::PLATFORM_Ohayoo: channel->text = "Ohayoo"; break;
    case PM::PLATFORM_XiaoMi: channel->text = "XiaoMi"; break;
    default: break;
  }
  // A short list is only logged: the loops stop at btns.size() and Grey checks its index, so the
  // panel still works with fewer buttons.
  if (btns.size() < ButtonCount)
    eng::Log::Error("GameMainSet: " + std::to_string(btns.size()) + " numbered buttons, " +
                    std::to_string(ButtonCount) + " expected");
  // 3.
  eng::Ref<GameMainSet> self(this);
  // Registered before the developer-mode branch, so the start button works there too. The Ref is
  // looked up at click time, and a null result makes the click do nothing.
  btn_start->onClick.AddListener([self] {
    if (auto* g = self.Get()) g->OnClickBtnStart();
  });
  // 4. developer mode: nothing to press
  if (PM::IsDevServer()) {
    btn_yszc->Object().SetActive(false);
    btn_more->Object().SetActive(false);
    for (auto& b : btns)
      if (b) b->interactable = false;
  } else {
    // 5.
    if (PM::mChannel == PM::PLATFORM_OPPO) {
      btn_more->onClick.AddListener([] {
        if (auto* oppo = GameEntry::OPPOSDK.Get()) oppo->OPPOCommon(12);
      });
    } else {
      btn_more->Object().SetActive(false);
    }
    btn_yszc->onClick.AddListener([self] {
      if (auto* g = self.Get()) g->OnClickBtnYSZC();
    });
    for (size_t i = 0; i < btns.size(); ++i) {
      // An empty entry keeps its place in the numbering: with btns[1] unset, btns[2] is still
      // number 3 and runs SDK3.
      if (!btns[i]) continue;
      int number = static_cast<int>(i) + 1;
      btns[i]->onClick.AddListener([self, number] {
        if (auto* g = self.Get()) g->OnClickBtns(number);
      });
    }
  }
  // 6.
  Grey(5);
  // 7.
  switch (PM::mChannel) {
    // SDK7 and SDK10 have no HUAWEI case, and SDK8, SDK9 and SDK11 call the OPPO component, so all
    // five are shut here.
    case PM::PLATFORM_HUAWEI:
      for (int n = 7; n <= 11; ++n) Grey(n);
      break;
    case PM::PLATFORM_VIVO:
      Grey(10);
      Grey(11);
      break;
    // Nothing is lost by greying these: SDK10 and SDK11 send the same OPPO events, 9 and 10, as
    // SDK8 and SDK9.
    case PM::PLATFORM_OPPO:
      Grey(8);
      Grey(9);
      break;
    default: break;
  }
}

// Number 0 wraps to a huge size_t and fails the bounds check, just as 11 does on a panel of ten.
void GameMainSet::Grey(int number) {
  size_t i = static_cast<size_t>(number - 1);
  if (i < btns.size() && btns[i]) btns[i]->interactable = false;
}

void GameMainSet::OnUpdate() {
  eng::Transform* t = cube.Get();
  if (!t) return;
  float dt = GetEngine().DeltaTime();
  t->RotateAround({0, 0, 0}, {0, 0, 1}, 100 * dt);
  t->Rotate({0, 1, 0}, 30 * dt, eng::Space::Self);
}

// Id 3 invokes "SDK3" by name, so a new numbered method also needs its entry in the Operations
// table.
void GameMainSet::OnClickBtns(int id) { Invoke("SDK" + std::to_string(id), 0); }

std::function<void(int)> GameMainSet::Counter() {
  eng::Ref<GameMainSet> self(this);
  // Code 1 is the one answer that counts; other codes leave the total alone. SDK3 and OPPO's SDK4
  // share this total.
  return [self](int code) {
    GameMainSet* g = self.Get();
    if (code != 1 || !g) return;
    ++g->videoNum;
    g->video->text = "视频奖励数:" + std::to_string(g->videoNum);
  };
}

void GameMainSet::SDK1() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOCommon(6); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOCommon(6); break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEICommon(6); break;
    case PM::PLATFORM_Ohayoo: GameEntry::OhayooSDK->OhayooCommon(6); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiCommon(6); break;
    default: break;
  }
}

// The event numbers differ by channel: XiaoMi sends 8 here and 4 in SDK4, while the other four
// send 4 here.
void GameMainSet::SDK2() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOCommon(4); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOCommon(4); break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEICommon(4); break;
    case PM::PLATFORM_Ohayoo: GameEntry::OhayooSDK->OhayooCommon(4); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiCommon(8); break;
    default: break;
  }
}

void GameMainSet::SDK3() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Counter()); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOADVideoPlay(std::nullopt, Counter()); break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEIADVideoPlay(std::nullopt, Counter()); break;
    case PM::PLATFORM_Ohayoo: GameEntry::OhayooSDK->OhayooADVideoPlay(std::nullopt, Counter()); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiADVideoPlay(std::nullopt, Counter()); break;
    default: break;
  }
}

// Counter is passed for OPPO alone, so on the other channels this button never raises the video
// total. Ohayoo has no case and sends nothing.
void GameMainSet::SDK4() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOADInsterVideoPlay(std::nullopt, Counter()); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOADInsterVideoPlay(std::nullopt, nullptr); break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEIADInsterVideoPlay(std::nullopt, nullptr); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiCommon(4); break;
    default: break;
  }
}

void GameMainSet::SDK6() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOCommon(3); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOCommon(3); break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEICommon(3); break;
    case PM::PLATFORM_Ohayoo: GameEntry::OhayooSDK->OhayooCommon(3); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiCommon(3); break;
    default: break;
  }
}

void GameMainSet::SDK7() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOCommon(11); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOCommon(11); break;
    default: break;
  }
}

// SDK8, SDK9 and SDK11 go through the OPPO component whatever the channel.
void GameMainSet::SDK8() { GameEntry::OPPOSDK->OPPOCommon(9); }
void GameMainSet::SDK9() { GameEntry::OPPOSDK->OPPOCommon(10); }
void GameMainSet::SDK11() { GameEntry::OPPOSDK->OPPOCommon(10); }

void GameMainSet::SDK10() {
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOCommon(9); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiCommon(9); break;
    default: break;
  }
}

void GameMainSet::OnClickBtnStart() {
  test->SetActive(true);
  start->SetActive(false);
}

void GameMainSet::OnClickBtnReturn() {
  test->SetActive(false);
  start->SetActive(true);
}

void GameMainSet::OnClickBtnYSZC() { GameEntry::UI->pag_Protocol->SetActive(true); }
