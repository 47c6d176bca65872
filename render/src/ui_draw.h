#pragma once
// The UI tree in screen space: images, raw images, texts, buttons (with a pressed and a
// disabled look), sliders and toggles, back to front in the event system's order (root
// canvases by sort order, then hierarchy order), so what is drawn on top is what a tap hits.
#include <imgui.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/modules/render.h"
#include "fonts.h"
#include "gl.h"
#include "summed_grid.h"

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
    std::weak_ptr<eng::Texture> texture;
    uint64_t version = 0;
    GLuint name = 0;
  };
  std::map<const eng::Texture*, Upload> uploads_;

  // Which texels of a picture show: a summed table of the texels with alpha above zero, so
  // that a draw leaves out the fully transparent parts of its box (on a software rasteriser
  // every blended pixel costs, shown or not).
  struct Coverage {
    std::weak_ptr<eng::Texture> texture;
    uint64_t version = 0;
    bool opaque = true;  // no transparent texel: drawn whole
    SummedGrid shown;    // the texels with alpha above zero, rows bottom up as the pixels
  };
  const Coverage& CoverageOf(const std::shared_ptr<eng::Texture>& texture);
  // Adds the picture's texels [t0, t1] (texel units, rows bottom up) over `min`..`max`,
  // without the cells of the box where nothing shows; whole without `trim` (a texture a camera
  // draws into has no pixels here to look at); within `clip` (min x, min y, max x, max y).
  void AddShownImage(ImDrawList& list, ImTextureID id, const std::shared_ptr<eng::Texture>& texture, ImVec2 min,
                     ImVec2 max, ImVec2 t0, ImVec2 t1, ImU32 color, bool trim, std::optional<ImVec4> clip);
  std::map<const eng::Texture*, Coverage> coverage_;
};

}  // namespace render
