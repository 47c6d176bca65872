#pragma once
// Resources: templates (code-built scene-object trees) registered by path, and data assets:
// JSON files named "<name>.json", looked up in the override folders first, then the shipped
// one. A missing or malformed asset is a logged error and "not found", never a crash.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class SceneObject;

struct Template {
  std::string name;  // the root's name
  bool ui = false;   // the root gets a RectTransform
  std::function<void(SceneObject& root)> build;
};

class Resources {
 public:
  void RegisterTemplate(const std::string& path, Template t);
  const Template* FindTemplate(std::string_view path) const;
  // Folders searched for data assets, first match wins.
  void SetAssetFolders(std::vector<std::filesystem::path> folders);
  const std::vector<std::filesystem::path>& AssetFolders() const { return folders_; }
  // The data asset named `name`; nullopt (and an error logged) when missing or malformed.
  std::optional<nlohmann::json> LoadData(const std::string& name) const;
  // Forget cached assets (after the folders' files change).
  void ClearCache() { cache_.clear(); }

 private:
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<std::filesystem::path> folders_;
  mutable std::map<std::string, nlohmann::json> cache_;
};

}  // namespace eng
