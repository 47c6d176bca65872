#include "fonts.h"

#include <backends/imgui_impl_opengl3.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/log.h"

namespace render {

#ifdef __EMSCRIPTEN__
// The page has no system fonts: the build packs the Chinese face's subset that holds the
// game's own characters at this path.
FontFace FindChineseFace() {
  std::error_code ec;
  if (std::filesystem::is_regular_file(LC_WEB_UI_FONT, ec)) return {LC_WEB_UI_FONT, 0};
  return {};
}
#else
FontFace FindChineseFace() {
  FontFace found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* chars = nullptr;
    // Only a face that really holds Chinese (fontconfig returns its best guess otherwise).
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 0x4E2D)) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      found = {reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}
#endif

void Fonts::Init(const std::string& file, int index) {
  std::string error;
  if (!file.empty()) {
    if (Load({file, index}, error)) return;
    eng::Log::Warning("font: " + error + "; using the system's Chinese face instead");
  }
  FontFace system = FindChineseFace();
  if (!system.file.empty() && Load(system, error)) return;
  eng::Log::Warning(system.file.empty() ? "font: no face for Chinese text found (install fonts-noto-cjk or "
                                          "fonts-wqy-microhei); texts show Latin letters only"
                                        : "font: " + error + "; texts show Latin letters only");
  chosen_ = {};
  glyphs_ = FaceGlyphs();
  data_.clear();
}

bool Fonts::Load(const FontFace& face, std::string& error) {
  std::vector<char> data;
  if (!ReadFontFile(face.file, data, error)) return false;
  if (std::string why = CheckFontTables(data, face.index); !why.empty()) {
    error = face.file + " has no readable face " + std::to_string(face.index) + " (" + why + ")";
    return false;
  }
  FaceGlyphs glyphs;
  std::string why;
  if (!glyphs.Open(data, face.index, kBakedSize, why)) {
    error = face.file + " has no readable face " + std::to_string(face.index) + " (" + why + ")";
    return false;
  }
  chosen_ = face;
  // The face reads the bytes where they are: they move along with it (a vector's move keeps
  // its buffer).
  glyphs_ = std::move(glyphs);
  data_ = std::move(data);
  dirty_ = true;
  return true;
}

namespace {

// Marks the text's characters in `seen`; true when one was new.
bool MarkSeen(std::string_view text, std::vector<bool>& seen) {
  bool added = false;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    int used = ImTextCharFromUtf8(&c, p, end);
    if (used <= 0) break;
    p += used;
    if (c < seen.size() && !seen[c]) {
      seen[c] = true;
      added = true;
    }
  }
  return added;
}

}  // namespace

void Fonts::Need(std::string_view text) {
  if (MarkSeen(text, seen_)) dirty_ = true;
}

void Fonts::InitIcons(const std::string& file) {
  iconGlyphs_ = FaceGlyphs();  // before the bytes it reads
  iconData_.clear();
  std::vector<char> data;
  std::string error;
  FaceGlyphs glyphs;
  if (file.empty() || !ReadFontFile(file, data, error) || !CheckFontTables(data, 0).empty() ||
      !glyphs.Open(data, 0, kBakedSize * 2, error)) {
    eng::Log::Warning("font: no icon font at " + (file.empty() ? std::string("(none given)") : file) +
                      " (install fonts-materialdesignicons-webfont); buttons show their text labels");
    return;
  }
  iconGlyphs_ = std::move(glyphs);
  iconData_ = std::move(data);
  dirty_ = true;
}

void Fonts::NeedIcon(std::string_view icon) {
  if (MarkSeen(icon, iconSeen_)) dirty_ = true;
}

namespace {

// A glyph waiting for its place in the atlas.
struct Pending {
  int rect;
  FaceGlyphs::Glyph glyph;
};

// Adds the code point's glyph from `from` to `font` as a custom rectangle of the atlas, placed
// as the face places it on a line of the font's height.
void AddGlyph(ImFontAtlas& atlas, ImFont* font, const FaceGlyphs& from, ImWchar c, std::vector<Pending>& pending) {
  auto glyph = from.Render(c);
  if (!glyph) return;
  ImVec2 offset(std::round(glyph->left), std::round(from.Ascent()) - glyph->top);
  int rect = atlas.AddCustomRectFontGlyph(font, c, std::max(1, glyph->width), std::max(1, glyph->height),
                                          std::round(glyph->advance), offset);
  pending.push_back({rect, std::move(*glyph)});
}

// A font of its own in the atlas whose glyphs come from a face: ImGui's built-in face lends it
// only a space, sized to the face's pixel height.
ImFont* FaceFont(ImFontAtlas& atlas, float size) {
  static const ImWchar kSpace[] = {0x20, 0x20, 0};
  ImFontConfig config;
  config.SizePixels = size;
  config.GlyphRanges = kSpace;
  return atlas.AddFontDefault(&config);
}

}  // namespace

void Fonts::Rebuild() {
  if (!dirty_) return;
  dirty_ = false;
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas& atlas = *io.Fonts;
  atlas.Clear();
  std::vector<Pending> pending;
  face_ = nullptr;
  if (glyphs_.IsOpen()) {
    face_ = FaceFont(atlas, kBakedSize);
    for (const ImWchar* r = atlas.GetGlyphRangesDefault(); r[0]; r += 2)
      for (unsigned c = r[0]; c <= r[1]; ++c) AddGlyph(atlas, face_, glyphs_, static_cast<ImWchar>(c), pending);
    for (size_t c = 0x100; c < seen_.size(); ++c)
      if (seen_[c]) AddGlyph(atlas, face_, glyphs_, static_cast<ImWchar>(c), pending);
  } else {
    ImFontConfig config;
    config.SizePixels = kBakedSize;
    face_ = atlas.AddFontDefault(&config);
  }
  icons_ = nullptr;
  if (iconGlyphs_.IsOpen() && std::find(iconSeen_.begin() + 0x20, iconSeen_.end(), true) != iconSeen_.end()) {
    icons_ = FaceFont(atlas, kBakedSize * 2);
    for (size_t c = 0x20; c < iconSeen_.size(); ++c)
      if (iconSeen_[c]) AddGlyph(atlas, icons_, iconGlyphs_, static_cast<ImWchar>(c), pending);
  }
  atlas.TexDesiredWidth = 4096;
  atlas.Build();
  // The glyphs' coverage into their rectangles; the backend makes its texture from this.
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  for (const Pending& p : pending) {
    const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(p.rect);
    if (!r || !r->IsPacked()) continue;
    for (int y = 0; y < p.glyph.height && r->Y + y < height; ++y)
      std::copy_n(p.glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * p.glyph.width,
                  std::min(p.glyph.width, width - r->X), pixels + static_cast<ptrdiff_t>(r->Y + y) * width + r->X);
  }
  if (glyphs_.IsOpen()) {
    face_->Ascent = std::round(glyphs_.Ascent());
    face_->Descent = std::round(glyphs_.Descent());
  }
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace render
