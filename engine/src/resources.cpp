#include "engine/resources.h"

#include <fstream>
#include <sstream>

#include "engine/json.h"
#include "engine/log.h"

namespace eng {

void Resources::RegisterTemplate(const std::string& path, Template t) { templates_[path] = std::move(t); }

const Template* Resources::FindTemplate(std::string_view path) const {
  auto it = templates_.find(path);
  return it == templates_.end() ? nullptr : &it->second;
}

void Resources::SetAssetFolders(std::vector<std::filesystem::path> folders) {
  folders_ = std::move(folders);
  cache_.clear();
}

std::optional<nlohmann::json> Resources::LoadData(const std::string& name) const {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // An asset name is a file name, never a path: "../x" or "a/b" cannot reach outside.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
      name == "..") {
    Log::Error("data asset name is not valid: \"" + name + "\"");
    return std::nullopt;
  }
  for (const auto& folder : folders_) {
    auto path = folder / (name + ".json");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = ReadJson(text.str(), "data asset " + name, error);
    if (!parsed) {
      Log::Error(error + ": " + path.string());
      return std::nullopt;
    }
    cache_[name] = *parsed;
    return parsed;
  }
  Log::Error("data asset not found: " + name);
  return std::nullopt;
}

}  // namespace eng
