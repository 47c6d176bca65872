#pragma once
// The scene hash a recording keeps after every frame and a replay compares: what a frame
// leaves behind, folded into 64 bits, with the HTTP results the frame handed over.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/http.h"

namespace app {

// A hash of what a frame leaves behind: time, the active scene, the random generator's state,
// every live object's name, active flags, transform, texts and published values, the stored
// settings and the input read in the frame.
uint64_t SceneHash(eng::Engine& engine);

// The HTTP results a frame handed over, by request number, for its hash.
using HandedOver = std::vector<std::pair<uint64_t, eng::HttpResult>>;

// The scene's hash, and the HTTP results handed over in the frame when there were any.
uint64_t FrameHash(uint64_t sceneHash, const HandedOver& handed);

// A hash as a recording writes it: 16 hex digits.
std::string HashText(uint64_t hash);

// Reports each frame's hash from the render step; add it after every other module.
class FrameHashModule : public eng::EngineModule {
 public:
  FrameHashModule(eng::Engine& engine, std::function<void(uint64_t frame, uint64_t hash)> onFrame)
      : engine_(engine), onFrame_(std::move(onFrame)) {}
  void Render(const eng::FrameView&) override { onFrame_(engine_.FrameCount(), SceneHash(engine_)); }

 private:
  eng::Engine& engine_;
  std::function<void(uint64_t, uint64_t)> onFrame_;
};

}  // namespace app
