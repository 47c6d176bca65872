#pragma once
// The shipped game for the match benchmarks: a headless engine over a throw-away data folder,
// the shipped assets, the stub host and no log output, started in the main menu.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content.h"
#include "engine/engine.h"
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

}  // namespace bench
