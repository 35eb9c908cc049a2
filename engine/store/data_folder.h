#pragma once
// The folder the game keeps its saved data in, and text-file helpers that never reach outside it.
//
// Where it is, first match wins: the folder given on the command line, the environment variable
// RIDGELINE_DATA_DIR, $XDG_DATA_HOME/ridgeline (absolute values only, as XDG asks),
// ~/.local/share/ridgeline. Empty variables count as unset.
//
// Paths passed to the helpers are relative to the folder. Any path that is absolute, names "..",
// or leads through a symlink to somewhere outside is refused with a logged error.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
 public:
  /// Environment variable that names the data folder when the command line does not.
  static constexpr const char* kEnvVar = "RIDGELINE_DATA_DIR";
  /// Folder name under $XDG_DATA_HOME and ~/.local/share.
  static constexpr const char* kAppFolder = "ridgeline";

  /// Where the data folder should be (absolute), without creating it. Empty, with a logged
  /// error, when neither an override nor a home folder is known.
  static std::filesystem::path Locate(std::string_view commandLineOverride = {});
  /// Locates the folder and creates it.
  static DataFolder Open(std::string_view commandLineOverride = {});

  /// Uses `root` as the data folder, creating it and its parents. An empty or uncreatable root
  /// gives an unusable folder (logged) whose helpers all refuse.
  explicit DataFolder(const std::filesystem::path& root);

  /// True when the folder exists and the helpers can work in it.
  bool IsUsable() const { return usable_; }
  /// The folder, absolute with symlinks resolved; empty when unusable.
  const std::filesystem::path& Root() const { return root_; }

  /// The absolute path `relative` names inside the folder, or nullopt (logged) when refused.
  std::optional<std::filesystem::path> PathOf(std::string_view relative) const;
  /// True when `relative` names an existing file or folder inside the data folder.
  bool Exists(std::string_view relative) const;
  /// Creates the folder `relative` and any missing parents; true when it exists afterwards.
  bool CreateFolder(std::string_view relative) const;
  /// The whole file's bytes (UTF-8 text); nullopt when missing, unreadable or refused.
  std::optional<std::string> ReadText(std::string_view relative) const;
  /// Replaces the file with `text` atomically: a temporary file beside it is written, synced and
  /// renamed over it, so a kill or power cut leaves either the old or the new file, never a mix.
  /// The file's folder must exist. True when the new text is on the disk.
  bool WriteText(std::string_view relative, std::string_view text) const;

 private:
  std::filesystem::path root_;
  bool usable_ = false;
};

}  // namespace engine
