#pragma once
// A fresh folder under the system's temporary folder, removed with what it holds when the object
// goes: where the levels command keeps its races' traces, and the race tests their files.
#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ridgeline_app {

class ScratchDir {
 public:
  /// `prefix` starts the folder's name ("ridgeline-levels" makes "ridgeline-levels-a1B2c3").
  explicit ScratchDir(std::string_view prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    const char* made = mkdtemp(templ.data());
    path_ = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  /// Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ridgeline_app
