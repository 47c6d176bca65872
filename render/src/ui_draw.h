#pragma once
// The UI tree in screen space: images, raw images, texts, buttons (with a pressed and a
// disabled look), sliders and toggles, back to front in the event system's order (root
// canvases by sort order, then hierarchy order), so what is drawn on top is what a tap hits.
#include <imgui.h>

#include <map>
#include <memory>

#include "engine/modules/render.h"
#include "fonts.h"
#include "gl.h"

namespace render {

class SceneDraw;

class UiDraw {
 public:
  ~UiDraw();
  // Notes every active text's characters (call before the frame's font rebuild).
  void CollectGlyphs(const eng::FrameView& frame, Fonts& fonts);
  // Draws into `list`; `height` is the screen's height in engine pixels and `toPoints` turns
  // engine pixels into the list's units.
  void Draw(eng::Engine& engine, ImDrawList& list, const Fonts& fonts, const SceneDraw& scene, float height,
            float toPoints);

 private:
  ImTextureID TextureOf(const std::shared_ptr<eng::Texture>& texture, const SceneDraw& scene);
  struct Upload {
    std::weak_ptr<eng::Texture> owner;
    GLuint name = 0;
    uint64_t version = 0;  // the texture's version last uploaded
  };
  std::map<const eng::Texture*, Upload> uploads_;
};

}  // namespace render
