/*
 * Runs the consent page and leads from it into the game. OnCreate fills the company, version and
 * age values that OnShow puts on the page, so it has to run first. OnShow also starts the channel
 * chain through RequestADInit; a service answers with a code, where 1 is success, and the callback
 * starts the next step. Paths that finish do so through a delayed gameIn, which loads scene 1.
 * chainStarted_ and gameEntered_ keep a second request for either from running it again.
 */
#include "UIComponent.h"

#include "tovik/GameEntry.h"
#include "tovik/PlatformMessage.h"
#include "tovik/SceneComponent.h"

namespace Tovik {

namespace {
using PM = PlatformMessage;

// The search resumes behind the inserted text, so a replacement that contains the token is not
// replaced again. The token must not be empty: an empty one matches at every position and the loop
// would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The lower-left corner's offset from the anchors, keeping the upper-right corner in place.
void SetOffsetMin(eng::RectTransform& rt, eng::Vec2 value) {
  // Works per axis: with pivot 0.5, size 100 and position 0 the corner is at -50. Asking for 20
  // gives an offset of 70, so the size becomes 30 and the position 35; the corner is then 35 - 15
  // = 20 and the far edge 35 + 15 = 50, as before.
  eng::Vec2 position = rt.AnchoredPosition();
  eng::Vec2 offset = value - (position - rt.sizeDelta * rt.pivot);
  rt.sizeDelta -= offset;
  rt.SetAnchoredPosition(position + offset * (eng::Vec2(1) - rt.pivot));
}
}  // namespace

void UIComponent::OnCreate() {
  if (!startAllData) startAllData = ADParam::AdParamScriptObject::Load(GetEngine().GetResources());
  if (!startAllData) {
    eng::Log::Error("广告参数SO没找到");
    return;
  }
  // Only the first entry is read, and the list must hold at least one.
  const ADParam::AdParam& p = startAllData->adParams.front();
  if (!p.startAllData) {
    eng::Log::Warning("广告参数SO: adParams[0] has no startAllData; the advice page lines stay empty");
    return;
  }
  versionNum = p.startAllData->accession;
  comp = p.startAllData->company;
  ageIndex = p.startAllData->age;
}

void UIComponent::OnShow() {
  // 1. advice page lines
  if (comp.empty()) {
    adviseComp->Object().SetActive(false);
  } else {
    eng::Require<eng::Text>(*adviseComp).text = comp;
    adviseNUM = &eng::RequireChildAt(*adviseComp, 0);
    eng::Require<eng::Text>(*adviseNUM).text = versionNum;
  }
  // 2. age badge: ratings 8, 12, 16 show the first, second, third
  int badge = (ageIndex - 4) / 4;
  // An ageIndex of 0 gives badge -1, which matches no child, so all badges are hidden.
  for (int i = 1; i <= age->ChildCount(); ++i) age->GetChild(i - 1)->Object().SetActive(i == badge);
  // 3.
  GetEngine().GetSettings().SetInt("IsAgree", 1);
  // 4. developer mode: no channel services, no channel pages
  if (PM::IsDevServer()) {
    pag_Protocol->SetActive(false);
    // Marks the chain as started, so that a later OnClickBtnOK sends no advert request in
    // developer mode.
    chainStarted_ = true;
    Invoke("gameIn", delay);
    return;
  }
  // 5. channel variant of the advice page
  eng::Ref<UIComponent> self(this);
  if (PM::mChannel == PM::PLATFORM_VIVO) {
    eng::RequireChildAt(pag_Advise->GetTransform(), 0).Object().SetActive(false);
    eng::RequireChildAt(pag_Advise->GetTransform(), 1).Object().SetActive(true);
  } else if (PM::mChannel == PM::PLATFORM_HUAWEI) {
    eng::RequireChildAt(pag_Advise->GetTransform(), 0).Object().SetActive(false);
    eng::RequireChildAt(pag_Advise->GetTransform(), 2).Object().SetActive(true);
    eng::Transform& login = pag_hwlogin->GetTransform();
    auto* exit = eng::RequireChild(login, "BtnExit").Object().GetComponent<eng::Button>();
    auto* enter = eng::RequireChild(login, "BtnEnter").Object().GetComponent<eng::Button>();
    if (!exit || !enter) eng::ThrowMissing("BtnEnter and BtnExit need a Button");
    // Listeners and service callbacks hold a handle instead of a bare pointer and look it up when
    // they run, as the component may be gone by then.
    exit->onClick.AddListener([self] {
      if (auto* ui = self.Get()) ui->OnClickBtnNO();
    });
    enter->onClick.AddListener([self] {
      if (auto* ui = self.Get()) {
        ui->pag_hwlogin->SetActive(false);
        ui->RequestHWLogin();
      }
    });
  }
  // 6. protocol text
  std::string protocol = text_protocol->text;
  ReplaceAll(protocol, "@Pararm1", PM::mCompany);
  ReplaceAll(protocol, "@Pararm2", PM::mQQ);
  text_protocol->text = protocol;
  btn_close->onClick.AddListener([self] {
    if (auto* ui = self.Get()) ui->OnClickBtnClose();
  });
  // 7. consent is on record (step 3 stored it): on to the channel's services
  if (GetEngine().GetSettings().HasKey("IsAgree")) {
    pag_Protocol->SetActive(false);
    pag_btn->SetActive(false);
    btn_close->Object().SetActive(true);
    SetOffsetMin(*rt_mask, {20, 10});
    RequestADInit();
  }
  // 8.
  initoffcial();
}

void UIComponent::initoffcial() {
  const char* image = nullptr;
  const char* page = nullptr;
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: image = "oppoImage", page = "oppopro"; break;
    case PM::PLATFORM_VIVO: image = "vivoImage", page = "vivopro"; break;
    case PM::PLATFORM_HUAWEI: image = "hwImage", page = "huaweipro"; break;
    case PM::PLATFORM_Ohayoo: image = "ohayooImage", page = "ohayoopro"; break;
    case PM::PLATFORM_XiaoMi: image = "xiaomiImage", page = "xiaomipro"; break;
    default: return;
  }
  // Reached only for the five channels listed: the shared text gives way to the channel's own
  // image and page. With any other channel the early return leaves the text on view.
  text_protocol->Object().SetActive(false);
  eng::RequireChild(pag_Advise->GetTransform(), image).Object().SetActive(true);
  eng::RequireChild(*rt_content, page).Object().SetActive(true);
}

void UIComponent::OnClickBtnClose() {
  pag_Protocol->SetActive(false);
  rt_content->SetAnchoredPosition({0, 0});
}

void UIComponent::OnClickBtnNO() { GetEngine().Quit(); }

// Makes the same layout change as step 7 of OnShow; if the chain is already running, RequestADInit
// returns at once.
void UIComponent::OnClickBtnOK() {
  GetEngine().GetSettings().SetInt("IsAgree", 1);
  pag_Protocol->SetActive(false);
  pag_btn->SetActive(false);
  btn_close->Object().SetActive(true);
  SetOffsetMin(*rt_mask, {20, 10});
  rt_content->SetAnchoredPosition({0, 0});
  RequestADInit();
}

void UIComponent::RequestADInit() {
  if (chainStarted_) return;
  chainStarted_ = true;
  eng::Ref<UIComponent> self(this);
  auto callback = [self](int code) {
    if (auto* ui = self.Get()) ui->PlatformADinitCallBack(code);
  };
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO: GameEntry::OPPOSDK->OPPOADInit(std::nullopt, callback); break;
    case PM::PLATFORM_VIVO: GameEntry::VIVOSDK->VIVOADInit(std::nullopt, callback); break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEIADInit(std::nullopt, callback); break;
    case PM::PLATFORM_Ohayoo: GameEntry::OhayooSDK->OhayooADInit(std::nullopt, callback); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiADInit(std::nullopt, callback); break;
    default:
      // No channel: there are no services to wait for.
      Invoke("gameIn", delay);
      break;
  }
}

void UIComponent::PlatformADinitCallBack(int code) {
  eng::Log::Info("安卓传来信息 广告 : " + std::to_string(code));
  // A failed advert service skips event 6 and the game centre, and the advert request is not
  // repeated.
  if (code != 1) {
    // Playable without adverts; HUAWEI still needs its login.
    chainFailed_ = true;
    if (PM::mChannel == PM::PLATFORM_HUAWEI) RequestHWLogin();
    else Invoke("gameIn", delay);
    return;
  }
  eng::Ref<UIComponent> self(this);
  auto callback = [self](int c) {
    if (auto* ui = self.Get()) ui->PlatformGameCenterinitCallBack(c);
  };
  switch (PM::mChannel) {
    case PM::PLATFORM_OPPO:
      // Event 6 goes out before the game centre is asked. HUAWEI's waits until a login has
      // succeeded, in PlatformHWloginCallBack.
      GameEntry::OPPOSDK->OPPOCommon(6);
      GameEntry::OPPOSDK->OPPOGameCenterInit(std::nullopt, callback);
      break;
    case PM::PLATFORM_VIVO:
      GameEntry::VIVOSDK->VIVOCommon(6);
      GameEntry::VIVOSDK->VIVOGameCenterInit(std::nullopt, callback);
      break;
    case PM::PLATFORM_HUAWEI: GameEntry::HUAWEISDK->HUAWEIGameCenterInit(std::nullopt, callback); break;
    case PM::PLATFORM_Ohayoo: GameEntry::OhayooSDK->OhayooGameCenterInit(std::nullopt, callback); break;
    case PM::PLATFORM_XiaoMi: GameEntry::XiaoMiSDK->XiaoMiGameCenterInit(std::nullopt, callback); break;
    default: break;
  }
}

void UIComponent::PlatformGameCenterinitCallBack(int code) {
  eng::Log::Info("安卓传来信息 游戏中心 : " + std::to_string(code));
  // Failure does not stop the chain. The flag is read only after a HUAWEI login, where it holds
  // back event 6; the other channels enter the game either way.
  if (code != 1) chainFailed_ = true;
  if (PM::mChannel == PM::PLATFORM_HUAWEI) RequestHWLogin();
  else Invoke("gameIn", delay);
}

void UIComponent::RequestHWLogin() {
  eng::Ref<UIComponent> self(this);
  GameEntry::HUAWEISDK->HUAWEILogin(std::nullopt, [self](int code) {
    if (auto* ui = self.Get()) ui->PlatformHWloginCallBack(code);
  });
}

void UIComponent::PlatformHWloginCallBack(int code) {
  if (code != 1) {
    // Without a login there is no gameIn: from this page BtnEnter hides it and asks again, and
    // BtnExit quits. Another failed login brings the page back.
    pag_hwlogin->SetActive(true);
    return;
  }
  if (!chainFailed_) GameEntry::HUAWEISDK->HUAWEICommon(6);
  Invoke("gameIn", delay);
}

// Started by name: the string given to Invoke has to match the one in Operations. If two invokes
// are pending, the first loads the scene and the second does nothing.
void UIComponent::gameIn() {
  if (gameEntered_) return;
  gameEntered_ = true;
  GameEntry::Scene->LoadSceneAsync(1);
}

}  // namespace Tovik
