/*
 * Claims a new folder named from the prefix, process id and a counter, and removes it on
 * destruction.
 */
#include "temp_folder.h"

#include <unistd.h>

namespace app {

TempFolder::TempFolder(const std::string& prefix) {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  for (int n = 0; n <= 1000; ++n) {
    auto candidate = base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    // False for a folder that already exists, so the next number is tried.
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace app
