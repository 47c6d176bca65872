#pragma once
// The UI's face in the ImGui atlas, holding exactly the glyphs the game's texts use: every
// text drawn adds its characters, and the atlas is rebuilt (between frames) when new ones
// arrive. Font files are read by FreeType (face_glyphs.h), which checks what it reads; their
// glyphs go into the atlas as bitmaps. A face that cannot be read falls back to the system's
// Chinese face, with a warning.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "face_glyphs.h"

namespace render {

struct FontFace {
  std::string file;
  int index = 0;
};

// The system's best face for Simplified Chinese (fontconfig); empty file when there is none.
FontFace FindChineseFace();

class Fonts {
 public:
  static constexpr float kBakedSize = 30;
  // Picks the face; `file` empty means the system's.
  void Init(const std::string& file, int index);
  // Notes the characters of a text; the next Rebuild adds the new ones.
  void Need(std::string_view text);
  // Rebuilds the atlas and its texture when characters were added; outside an ImGui frame.
  void Rebuild();
  ImFont* Face() const { return face_; }
  const FontFace& Chosen() const { return chosen_; }

  // The icon face (an icon font's file); one that cannot be read leaves none, with a warning,
  // and the texts that carry an icon show their words instead.
  void InitIcons(const std::string& file);
  // Notes the characters of an icon; the next Rebuild adds the new ones.
  void NeedIcon(std::string_view icon);
  // The icon face, null without one.
  ImFont* Icons() const { return icons_; }

 private:
  bool Load(const FontFace& face, std::string& error);
  FontFace chosen_;
  std::vector<char> data_;  // the face's file, which glyphs_ reads
  FaceGlyphs glyphs_;
  std::vector<bool> seen_ = std::vector<bool>(0x10000, false);
  ImFont* face_ = nullptr;
  bool dirty_ = true;
  std::vector<char> iconData_;  // the icon face's file, which iconGlyphs_ reads
  FaceGlyphs iconGlyphs_;
  std::vector<bool> iconSeen_ = std::vector<bool>(0x10000, false);
  ImFont* icons_ = nullptr;
};

}  // namespace render
