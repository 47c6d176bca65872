#pragma once
// The shipped game for the match benchmarks: a headless engine over a throw-away data folder,
// the shipped assets, the stub host and no log output, started in the main menu.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "stub_host.h"

namespace bench {

class ShippedGame {
 public:
  explicit ShippedGame(const std::string& tag, const content::Options& options = {})
      : data_(std::filesystem::temp_directory_path() / ("lastcircle-bench-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(data_);
    eng::EngineConfig config;
    config.dataDir = data_;
    config.assetFolders.push_back(LC_SHIPPED_ASSETS);
    engine_ = std::make_unique<eng::Engine>(config);
    engine_->GetLog().AddSink(std::make_shared<NullSink>());
    stub_ = std::make_shared<host::StubHost>(*engine_, host::StubHostConfig{});
    engine_->SetCurrentActivity(stub_);
    content::RegisterAll(*engine_, options);
    engine_->LoadScene(1);
    engine_->RunFrames(5);
  }
  ~ShippedGame() {
    stub_.reset();
    engine_.reset();
    std::filesystem::remove_all(data_);
  }
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  eng::Engine& engine() { return *engine_; }

 private:
  class NullSink : public eng::LogSink {
   public:
    void Write(const eng::LogEntry&) override {}
  };
  std::filesystem::path data_;
  std::unique_ptr<eng::Engine> engine_;
  std::shared_ptr<host::StubHost> stub_;
};

// A tap on the widget at `path`, pressed in one frame and released in the next; nothing when
// it is not there.
inline void Tap(eng::Engine& engine, const char* path) {
  eng::SceneObject* o = engine.Find(path);
  if (!o) return;
  eng::Vec2 p = static_cast<eng::RectTransform&>(o->GetTransform()).ScreenCenter();
  engine.GetInput().TouchDown(0, p);
  engine.Step();
  engine.GetInput().TouchUp(0, p);
  engine.Step();
}

// The title screen stays over every scene until it is tapped past, as a player does
// before the first match.
inline void LeaveTitle(eng::Engine& engine) {
  engine.RunFrames(3);
  Tap(engine, "Background/StartGame");
  engine.RunFrames(5);
}

// A match started as a player starts one: past the title, the menu's start button, the
// loading screen, so that no screen of the shell stays drawn over the match. False when the
// match scene did not come.
inline bool StartMatch(eng::Engine& engine) {
  LeaveTitle(engine);
  Tap(engine, "Background/Panel/StartGame");
  auto shown = [&](const char* path) {
    eng::SceneObject* o = engine.Find(path);
    return o && o->ActiveInHierarchy() && !o->IsHidden();
  };
  for (int i = 0; i < 900 && (engine.ActiveSceneIndex() != 2 || shown("LoadingUI")); ++i) engine.Step();
  engine.RunFrames(2);
  return engine.ActiveSceneIndex() == 2 && engine.Find("PlaneDirector") && !shown("MainUI") && !shown("LoadingUI");
}

}  // namespace bench
