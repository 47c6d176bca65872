#pragma once
// The one fixture every test uses: a deterministic engine (fixed frame duration, the default
// seed), a temporary settings folder, the stub host as the current activity, the log capture,
// and taps on real widgets by hierarchy path. The game's process-wide instances are reset
// (eng::ResetStatics) by every engine it builds and again when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "stub_host.h"
#include "temp_folder.h"

namespace lc::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir : public app::TempFolder {
 public:
  TempDir() : TempFolder("lastcircle-test") {}
};

// The shipped assets folder of the source tree.
std::filesystem::path SourceAssets();
std::filesystem::path SourceDir();

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Builds a fresh engine (and stub host) on the same settings folder: a restart.
  void Restart();
  // Change before Restart() or in the test's constructor.
  eng::EngineConfig config;
  host::StubHostConfig hostConfig;
  bool withHost = true;

  eng::Engine& engine() { return *engine_; }
  host::StubHost& host() { return *host_; }
  eng::CaptureSink& capture() { return *capture_; }
  const std::filesystem::path& dataDir() const { return data_.Path(); }

  void RunFrames(int n) { engine_->RunFrames(n); }
  void RunSeconds(double s) { engine_->RunSeconds(s); }
  // Steps frames until the predicate holds; false after maxFrames.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 600);

  // Log lines (not host records) since `from` (an index into the capture).
  ::testing::AssertionResult HasLog(const std::string& text, size_t from = 0) const;
  ::testing::AssertionResult NoLog(const std::string& text, size_t from = 0) const;
  bool LogContains(const std::string& text, size_t from = 0) const { return capture_->Contains(text, from); }
  size_t Mark() const { return capture_->Size(); }
  // Number of log lines containing text.
  int CountLog(const std::string& text, size_t from = 0) const;

  // Presses finger 0 at the centre of the active object at `path` in one frame and lifts it
  // in the next (two frames run). Fails the test when there is no such object.
  ::testing::AssertionResult Tap(const std::string& path);
  eng::SceneObject* Find(const std::string& path) { return engine_->Find(path); }

 private:
  void Build();
  TempDir data_;
  std::unique_ptr<eng::Engine> engine_;
  std::shared_ptr<host::StubHost> host_;
  std::shared_ptr<eng::CaptureSink> capture_;
};

}  // namespace lc::test
