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
  ClearCache();
}

std::optional<nlohmann::json> Resources::LoadData(const std::string& name) const {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  // An asset name is a file name, never a path: "../x" or "a/b" cannot reach outside.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
      name == "..") {
    Log::Error("data asset name is not valid: \"" + name + "\"");
    return std::nullopt;
  }
  bool unusable = false;
  for (const auto& folder : folders_) {
    auto path = folder / (name + ".json");
    std::error_code ec;
    // A copy that cannot be read or parsed gives way to the next folder's (the shipped one).
    const bool last = &folder == &folders_.back();
    const std::string fallback = last ? "" : "; trying the next copy";
    if (!std::filesystem::is_regular_file(path, ec)) {
      // Something else in its place (a folder, a device such as /dev/zero, a dangling link)
      // is named, never read.
      const auto type = std::filesystem::symlink_status(path, ec).type();
      if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
        Log::ErrorOnce("data asset " + path.string(),
                       "data asset " + name + " is not a regular file: " + path.string() + fallback);
        unusable = true;
      }
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
      Log::ErrorOnce("data asset " + path.string(), "data asset " + name + " cannot be read: " + path.string() + fallback);
      unusable = true;
      continue;
    }
    std::string error;
    auto parsed = ReadJson(text.str(), "data asset " + name, error);
    if (!parsed) {
      Log::ErrorOnce("data asset " + path.string(), error + ": " + path.string() + fallback);
      unusable = true;
      continue;
    }
    cache_[name] = *parsed;
    return parsed;
  }
  if (!unusable) Log::ErrorOnce("data asset " + name, "data asset not found: " + name);
  return std::nullopt;
}

}  // namespace eng
