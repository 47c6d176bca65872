#pragma once
// Resources: templates (code-built scene-object trees) registered by path, and data assets:
// JSON files named "<name>.json", looked up in the override folders first, then the shipped
// one. A missing or malformed asset is a logged error and "not found", never a crash.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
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
  // The asset `name` turned into a T by `decode` once, and shared from then on: what `decode`
  // reports about the asset is reported once, however many objects read it. `decode` gets
  // the asset, or null when it is missing or malformed; a null result is kept too.
  template <class T, class Decode>
  std::shared_ptr<const T> Decoded(const std::string& name, Decode decode) const {
    std::string key = name + '\n' + typeid(T).name();
    if (auto it = decoded_.find(key); it != decoded_.end()) return std::static_pointer_cast<const T>(it->second);
    std::optional<nlohmann::json> data = LoadData(name);
    std::shared_ptr<const T> value = decode(data ? &*data : nullptr);
    decoded_[key] = value;
    return value;
  }
  // Forget cached assets (after the folders' files change).
  void ClearCache() {
    cache_.clear();
    decoded_.clear();
  }

 private:
  std::map<std::string, Template, std::less<>> templates_;
  std::vector<std::filesystem::path> folders_;
  mutable std::map<std::string, nlohmann::json> cache_;
  mutable std::map<std::string, std::shared_ptr<const void>> decoded_;
};

}  // namespace eng
