#pragma once
// The real match scene (build index 2) loaded straight away, with the progress store that
// the menu would have left behind, one frame of 1/60 s at a time.
#include <string>

#include "KitCamera.h"
#include "KitMotor.h"
#include "KitShooterInput.h"
#include "content.h"
#include "engine/published.h"
#include "fixture.h"
#include "input/HandlerSimulation.h"
#include "input/InputSimulation.h"
#include "match/MapCamera.h"
#include "match/PlaneController.h"
#include "match/vFreefallController.h"
#include "match/vInputUIController.h"
#include "match/vParachuteController.h"
#include "shell/DataItem.h"
#include "shell/GameApp.h"

namespace lc::test {

class DescentTest : public EngineTest {
 protected:
  explicit DescentTest(InputMode mode = InputMode::Keyboard) {
    // The menu scene leaves the progress store and the screen manager behind.
    content::RegisterAll(engine(), {});
    engine().LoadScene(1);
    RunFrames(1);
    GameApp::Instance->inputMode = mode;
    engine().LoadScene(2);
    RunFrames(1);
    if (auto* title = engine().Find("StartUI")) title->SetActive(false);  // the menu's, over the match
    player = &engine().FindAnyByName("Player")->GetTransform();
    input = player->Object().GetComponent<kit::KitShooterInput>();
    motor = player->Object().GetComponent<kit::KitMotor>();
    fall = player->Object().GetComponent<vFreefallController>();
    canopy = player->Object().GetComponent<vParachuteController>();
    director = player->Object().GetComponentInChildren<vInputUIController>(true);
    plane = engine().Find("PlaneDirector")->GetComponent<PlaneController>();
  }
  // A hook that failed on a missing object is a fault in the code or content under test.
  void TearDown() override { EXPECT_TRUE(NoLog("missing object")); }

  DataItem& Item() { return DataItem::Instance.Checked(); }
  void Jump() {
    plane->StartFreefall();
    RunFrames(1);
  }
  bool RunUntilLog(const std::string& text, int maxFrames = 3000) {
    return RunUntil([&] { return LogContains(text); }, maxFrames);
  }
  // Index of the first log line containing the text, -1 when none.
  long LogAt(const std::string& text) { return capture().Find(text, 0); }

  eng::Transform* player = nullptr;
  kit::KitShooterInput* input = nullptr;
  kit::KitMotor* motor = nullptr;
  vFreefallController* fall = nullptr;
  vParachuteController* canopy = nullptr;
  vInputUIController* director = nullptr;
  PlaneController* plane = nullptr;
};

}  // namespace lc::test
