/*
 * Runs the advice page and the privacy consent behind it. OnCreate takes the texts and the age
 * from the parameter object, and OnStart, which needs them, fills the panel and chooses the next
 * step. Consent is a number stored under StorageKey: above 0, finish follows by itself; otherwise
 * YSshow opens the privacy panel and waits for a button.
 */
#include "StartAll.h"

#include "tovik/GameEntry.h"

namespace Tovik::ADParam {


// A parameter object already set on the component is used before one is loaded. Without data the
// fields keep their values, by default age 12 and the built-in YSCompany.
void StartAll::OnCreate() {
  if (!startAllData) startAllData = AdParamScriptObject::Load(GetEngine().GetResources());
  if (!startAllData) {
    eng::Log::Error("广告参数SO没找到");
    return;
  }
  const AdParam& p = startAllData->adParams.front();
  if (!p.startAllData) {
    eng::Log::Warning("广告参数SO: adParams[0] has no startAllData; the panel keeps its own texts");
    return;
  }
  YSCompany = p.startAllData->YSCompany;
  company = p.startAllData->company;
  accession = p.startAllData->accession;
  age = p.startAllData->age;
}

void StartAll::OnStart() {
  eng::Transform* panel = StartAllPanel.Get();
  if (!panel) return;
  advise = &eng::RequireChild(*panel, "advise");
  YS = &eng::RequireChild(*panel, "YS");
  ysok = &eng::Require<eng::Button>(eng::RequireChild(*YS, "ysok"));
  ysno = &eng::Require<eng::Button>(eng::RequireChild(*YS, "ysno"));
  ysknow = &eng::Require<eng::Button>(eng::RequireChild(*YS, "ysknow"));
  ageP = &eng::RequireChild(*advise, "age");
  for (const char* badge : {"8", "12", "16"}) eng::RequireChild(*ageP, badge).Object().SetActive(false);
  // An age of 12 shows the badge "12"; an age with no badge, such as 14, leaves all three hidden.
  if (age == 16 || age == 12 || age == 8) eng::RequireChild(*ageP, std::to_string(age)).Object().SetActive(true);

  eng::Ref<StartAll> self(this);
  ysok->onClick.AddListener([self] {
    if (auto* s = self.Get()) {
      s->GetEngine().GetSettings().SetInt(s->StorageKey, 1);
      s->StartAllPanel->Object().SetActive(false);
      s->finish();
    }
  });
  ysno->onClick.AddListener([] {});  // the player stays on the privacy panel
  // Records the same consent as ysok but only closes the panel, so no scene is loaded.
  ysknow->onClick.AddListener([self] {
    if (auto* s = self.Get()) {
      s->GetEngine().GetSettings().SetInt(s->StorageKey, 1);
      s->StartAllPanel->Object().SetActive(false);
    }
  });

  // The two middle levels are found by position, so their children must stay first.
  eng::Transform& privacy = eng::RequireChild(eng::RequireChildAt(eng::RequireChildAt(eng::RequireChild(*YS, "Scroll View"), 0), 0), "Text");
  std::string text = eng::Require<eng::Text>(privacy).text;
  for (size_t at = text.find("COMPANY"); at != std::string::npos; at = text.find("COMPANY", at + YSCompany.size()))
    text.replace(at, 7, YSCompany);
  eng::Require<eng::Text>(privacy).text = text;

  eng::Require<eng::Text>(eng::RequireChild(*advise, "accession")).text = accession;
  eng::Require<eng::Text>(eng::RequireChild(*advise, "company")).text = company;

  if (InAdvise) {
    advise->Object().SetActive(true);
    YS->Object().SetActive(false);
    eng::Settings& settings = GetEngine().GetSettings();
    // DeleteAll clears every setting, not just StorageKey. It runs before the buttons can record
    // consent, so the new value survives.
    if (settings.GetInt(StorageKey, 0) > 0) {
      Invoke("finish", 3);
    } else {
      // Without a recorded consent nothing of the player's may be kept.
      settings.DeleteAll();
      Invoke("YSshow", 3);
    }
  } else {
    panel->Object().SetActive(false);
  }
}

// The panel itself is switched on first because OnStart hides it when InAdvise is false.
void StartAll::YSshow() {
  StartAllPanel->Object().SetActive(true);
  advise->Object().SetActive(false);
  YS->Object().SetActive(true);
}

void StartAll::finish() {
  StartAllPanel->Object().SetActive(false);
  if (!InAdvise) return;
  eng::Log::Info("页面跳转");
  GetEngine().LoadSceneAsync(1);
}

void StartAll::YSAgain() {
  if (auto* common = GameEntry::CommonSDK.Get()) common->SendNorraMessageToPlatform(-2, std::nullopt);
  else eng::Log::Error("GameEntry.CommonSDK is not set: privacy request not sent");
}

}  // namespace Tovik::ADParam
