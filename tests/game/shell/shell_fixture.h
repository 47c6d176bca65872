#pragma once
// What the shell tests share: the real menu and match scenes, a fixed local clock, and the
// advert service wired to the OPPO channel component the way the start scene leaves it, so
// rewarded videos travel through the stub host.
#include <functional>
#include <memory>
#include <string>

#include "content.h"
#include "fixture.h"
#include "shell/DataItem.h"
#include "shell/GameApp.h"
#include "shell/UIManager.h"
#include "tovik/ADSDK.h"
#include "tovik/Admanager.h"
#include "tovik/CommonSDKComponent.h"
#include "tovik/GameEntry.h"
#include "tovik/OPPOSDKComponent.h"
#include "tovik/PlatformMessage.h"

namespace shelltest {

using Tovik::ADParam::ADSDK;
using Tovik::ADParam::AdParamScriptObject;

inline eng::DateTime At(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s}; }

class ShellTest : public lc::test::EngineTest {
 protected:
  ShellTest() { ResetStatics(); }
  ~ShellTest() override { ResetStatics(); }
  // A hook that failed on a missing object is a fault in the code or content under test.
  void TearDown() override { EXPECT_TRUE(NoLog("missing object")); }

  static void ResetStatics() { eng::ResetStatics(); }

  // Registers the game's scenes and templates (on a fresh engine after Restart too).
  void RegisterContent() { content::RegisterAll(engine(), {}); }

  // The advert service on its own surviving object, as the start scene leaves it.
  ADSDK& AddAdvertService(const std::function<void(AdParamScriptObject&)>& tweak = {}) {
    auto params = std::make_shared<AdParamScriptObject>();
    params->adParams.front().adName = "test";
    // No advert loops: the tests count the screens' own requests.
    params->adParams.front().platform = Tovik::ADParam::Platform::huaweiRpk;
    if (tweak) tweak(*params);
    eng::Engine& e = engine();
    e.BeginBuild();
    auto& root = e.CreateObject("mysdk");
    auto* sdk = root.AddComponent<ADSDK>();
    sdk->adParamScriptObject = params;
    sdk->adManager = root.AddComponent<Tovik::ADParam::Admanager>();
    auto* common = e.CreateObject("CommonSDK", &root.GetTransform()).AddComponent<CommonSDKComponent>();
    auto* oppo = e.CreateObject("OPPOSDK", &root.GetTransform()).AddComponent<Tovik::OPPOSDKComponent>();
    e.EndBuild();
    e.DontDestroyOnLoad(root);
    Tovik::GameEntry::CommonSDK = common;
    Tovik::GameEntry::OPPOSDK = oppo;
    Tovik::PlatformMessage::mChannel = Tovik::PlatformMessage::PLATFORM_OPPO;
    return *sdk;
  }

  // Boots into the main menu at `now`: the store loads, refills and opens the title screen.
  void BootMenu(const eng::DateTime& now, bool withAdverts = true,
                const std::function<void(AdParamScriptObject&)>& tweak = {}) {
    engine().Clock().Set(now);
    RegisterContent();
    if (withAdverts) AddAdvertService(tweak);
    engine().LoadScene(1);
    RunFrames(1);
  }

  // From the title screen to the main menu.
  void OpenMainMenu() {
    ASSERT_TRUE(Tap("Background/StartGame"));
    RunFrames(1);
  }

  // From the main menu into the match scene, with the loading screen gone again.
  void StartMatch() {
    PressButton("Background/Panel/StartGame");
    ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 2; }, 120));
    RunSeconds(3);
    ASSERT_TRUE(DataItem::Instance);
  }

  GameApp& App() { return GameApp::Instance.Checked(); }
  UIManager& Screens() { return UIManager::Instance.Checked(); }
  eng::Settings& Stored() { return engine().GetSettings(); }
  std::string TextAt(const std::string& path) {
    eng::SceneObject* o = Find(path);
    eng::Text* t = o ? o->GetComponent<eng::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }
  int RequestCount(int id) const {
    int n = 0;
    for (int r : const_cast<ShellTest*>(this)->host().RequestIds()) n += r == id;
    return n;
  }
  void PressButton(const std::string& path) {
    eng::SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_NE(o->GetComponent<eng::Button>(), nullptr) << path;
    o->GetComponent<eng::Button>()->Press();
  }
};

}  // namespace shelltest
