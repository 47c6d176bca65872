#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when this
// goes: stored settings for a run that must not touch the player's own.
#include <filesystem>
#include <string>

namespace app {

class TempFolder {
 public:
  // Path() is empty when no folder could be made.
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace app
