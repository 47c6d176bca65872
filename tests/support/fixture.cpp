/*
 * Gives each test its own engine, log capture and stub host, and supplies the helpers that step
 * the engine, search its log and tap widgets. Construction and a restart both go through Build,
 * which reads the config fields as they stand at that moment. The log helpers read the capture
 * made by the latest Build, so an index taken before a restart does not carry over.
 */
#include "fixture.h"

#include <cstdlib>

namespace lc::test {

std::filesystem::path SourceDir() {
  if (const char* env = std::getenv("LC_SOURCE_DIR")) return env;
#ifdef LC_SOURCE_DIR
  return LC_SOURCE_DIR;
#else
  return std::filesystem::current_path();
#endif
}

std::filesystem::path SourceAssets() { return SourceDir() / "assets"; }

EngineTest::EngineTest() {
  config.dataDir = data_.Path();
  config.assetFolders = {SourceAssets()};
  Build();
}

EngineTest::~EngineTest() {
  host_.reset();
  engine_.reset();
  eng::ResetStatics();
}

void EngineTest::Build() {
  host_.reset();
  // Destroys the old engine before the new one is constructed; assignment alone would let the two
  // overlap.
  engine_.reset();
  config.dataDir = data_.Path();
  engine_ = std::make_unique<eng::Engine>(config);
  capture_ = std::make_shared<eng::CaptureSink>();
  // Attached before the host is constructed, so that anything logged from then on is captured.
  engine_->GetLog().AddSink(capture_);
  host_ = std::make_shared<host::StubHost>(*engine_, hostConfig);
  if (withHost) engine_->SetCurrentActivity(host_);
}

void EngineTest::Restart() { Build(); }

bool EngineTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine_->Step();
  }
  // Checks once more, since the last step may have met the condition.
  return done();
}

static std::string RecentLines(const eng::CaptureSink& capture) {
  std::string out;
  const auto& entries = capture.Entries();
  // With 40 entries this starts at 15; the test keeps the unsigned subtraction from wrapping below
  // 25.
  size_t start = entries.size() > 25 ? entries.size() - 25 : 0;
  for (size_t i = start; i < entries.size(); ++i)
    out += "\n  [" + entries[i].kind + " " + eng::LogLevelName(entries[i].level) + " f" +
           std::to_string(entries[i].frame) + "] " + entries[i].text;
  return out;
}

::testing::AssertionResult EngineTest::HasLog(const std::string& text, size_t from) const {
  if (capture_->Contains(text, from)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no log line contains \"" << text << "\"; last lines:" << RecentLines(*capture_);
}

::testing::AssertionResult EngineTest::NoLog(const std::string& text, size_t from) const {
  long at = capture_->Find(text, from);
  if (at < 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "unexpected log line: " << capture_->Entries()[static_cast<size_t>(at)].text;
}

int EngineTest::CountLog(const std::string& text, size_t from) const {
  int n = 0;
  // Resumes one entry past each hit, so a line holding the text twice counts once.
  for (long at = capture_->Find(text, from); at >= 0; at = capture_->Find(text, static_cast<size_t>(at) + 1)) ++n;
  return n;
}

::testing::AssertionResult EngineTest::Tap(const std::string& path) {
  eng::SceneObject* o = engine_->Find(path);
  if (!o) return ::testing::AssertionFailure() << "no active object at " << path;
  auto* rt = dynamic_cast<eng::RectTransform*>(&o->GetTransform());
  if (!rt) return ::testing::AssertionFailure() << path << " is not a UI object";
  // Taken once, so the release lands where the press did even if the widget moves in between.
  eng::Vec2 c = rt->ScreenCenter();
  engine_->GetInput().TouchDown(0, c);
  engine_->Step();
  engine_->GetInput().TouchUp(0, c);
  engine_->Step();
  return ::testing::AssertionSuccess();
}

}  // namespace lc::test
