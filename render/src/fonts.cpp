#include "fonts.h"

#include <backends/imgui_impl_opengl3.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/log.h"

namespace render {

bool ReadFontFile(const std::string& file, std::vector<char>& data, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "cannot read " + file + (fs::exists(file, ec) ? " (not a regular file)" : "");
    return false;
  }
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > kMaxFontBytes) {
    error = ec ? "cannot read " + file : file + " is larger than 64 MB, too large for a font";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  data.resize(size);
  if (!in || !in.read(data.data(), static_cast<std::streamsize>(size))) {
    error = "cannot read " + file;
    return false;
  }
  return true;
}

namespace {
uint32_t Big16(const std::vector<char>& d, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(d[at]) << 8 | static_cast<unsigned char>(d[at + 1]));
}
uint32_t Big32(const std::vector<char>& d, size_t at) { return Big16(d, at) << 16 | Big16(d, at + 2); }
}  // namespace

std::string CheckFontTables(const std::vector<char>& data, int index) {
  const uint64_t size = data.size();
  if (size < 12) return "shorter than a font's header";
  uint64_t offset = 0;
  if (Big32(data, 0) == 0x74746366) {  // "ttcf": a collection of faces
    const uint64_t faces = Big32(data, 8);
    if (faces > (size - 12) / 4) return "its collection header runs past the end of the file";
    if (index < 0 || static_cast<uint64_t>(index) >= faces) return "the collection has " + std::to_string(faces) + " faces";
    offset = Big32(data, 12 + 4 * static_cast<size_t>(index));
  } else if (index != 0) {
    return "the file holds one face";
  }
  if (offset > size || size - offset < 12) return "its face starts past the end of the file";
  const uint64_t tables = Big16(data, offset + 4);
  if (tables > (size - offset - 12) / 16) return "its table directory runs past the end of the file";
  for (uint64_t t = 0; t < tables; ++t) {
    const size_t record = static_cast<size_t>(offset + 12 + 16 * t);
    const uint64_t start = Big32(data, record + 8), length = Big32(data, record + 12);
    if (start > size || length > size - start)
      return "table '" + std::string(data.data() + record, 4) + "' runs past the end of the file";
  }
  return {};
}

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
  data_.clear();
}

bool Fonts::Load(const FontFace& face, std::string& error) {
  std::vector<char> data;
  if (!ReadFontFile(face.file, data, error)) return false;
  auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // stb reads a face's tables without checking them against the file, and ImGui asserts on a
  // face it cannot find, so the table directory is checked here first.
  stbtt_fontinfo info;
  if (std::string why = CheckFontTables(data, face.index); !why.empty()) {
    error = face.file + " has no readable face " + std::to_string(face.index) + " (" + why + ")";
    return false;
  }
  int offset = stbtt_GetFontOffsetForIndex(bytes, face.index);
  if (offset < 0 || !stbtt_InitFont(&info, bytes, offset)) {
    error = face.file + " has no readable face " + std::to_string(face.index);
    return false;
  }
  chosen_ = face;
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
  iconData_.clear();
  std::ifstream in(file, std::ios::binary);
  std::vector<char> data;
  if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < 12 || stbtt_GetFontOffsetForIndex(bytes, 0) < 0 ||
      !stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
    eng::Log::Warning("font: no icon font at " + (file.empty() ? std::string("(none given)") : file) +
                      " (install fonts-materialdesignicons-webfont); buttons show their text labels");
    return;
  }
  iconData_ = std::move(data);
  dirty_ = true;
}

void Fonts::NeedIcon(std::string_view icon) {
  if (MarkSeen(icon, iconSeen_)) dirty_ = true;
}

void Fonts::Rebuild() {
  if (!dirty_) return;
  dirty_ = false;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  for (size_t c = 0x20; c < seen_.size(); ++c)
    if (seen_[c]) builder.AddChar(static_cast<ImWchar>(c));
  ranges_.clear();
  builder.BuildRanges(&ranges_);
  face_ = nullptr;
  if (!data_.empty()) {
    ImFontConfig config;
    config.FontNo = chosen_.index;
    config.FontDataOwnedByAtlas = false;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    face_ = io.Fonts->AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()), kBakedSize, &config,
                                           ranges_.Data);
  }
  if (!face_) {
    ImFontConfig config;
    config.SizePixels = kBakedSize;
    face_ = io.Fonts->AddFontDefault(&config);
  }
  icons_ = nullptr;
  ImFontGlyphRangesBuilder iconBuilder;
  bool anyIcon = false;
  for (size_t c = 0x20; c < iconSeen_.size(); ++c)
    if (iconSeen_[c]) {
      iconBuilder.AddChar(static_cast<ImWchar>(c));
      anyIcon = true;
    }
  if (!iconData_.empty() && anyIcon) {
    iconRanges_.clear();
    iconBuilder.BuildRanges(&iconRanges_);
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.OversampleH = 2;
    config.OversampleV = 2;
    icons_ = io.Fonts->AddFontFromMemoryTTF(iconData_.data(), static_cast<int>(iconData_.size()), kBakedSize * 2,
                                            &config, iconRanges_.Data);
  }
  io.Fonts->TexDesiredWidth = 4096;
  io.Fonts->Build();
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace render
