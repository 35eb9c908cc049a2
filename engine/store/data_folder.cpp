/*
 * Picks the folder that saved data lives in, creates it, and reads and writes text files under it.
 * Open runs Locate to choose a path and hands it to the constructor, which creates and resolves
 * the folder and only then marks the object usable. Each file helper first sends its relative path
 * through PathOf and works on the resolved path it returns, so the checks live in one place.
 * Failures are logged and come back as false, nullopt or an empty path.
 */
#include "engine/store/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

// An unset and an empty variable mean the same thing.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

fs::path HomeFolder() {
  if (const std::string_view home = Env("HOME"); !home.empty()) return fs::path(std::string(home));
  // No HOME (a service, a bare container): ask the user database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, and 16384 bytes are used then.
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null `found` when the user has no entry, so both are checked. The
  // entry's strings live in `buffer`, so the folder must be copied into a path before returning.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return fs::path(found->pw_dir);
  }
  return {};
}

// Resolves against the current working directory and tidies the result; if that directory can't be
// determined, the path comes back as given.
fs::path Absolute(const fs::path& p) {
  std::error_code ec;
  fs::path out = fs::absolute(p, ec);
  return ec ? p : out.lexically_normal();
}

// Walks both paths until they differ: inside means root ran out first. Root itself therefore
// counts as inside, which WriteText has to rule out on its own.
bool IsInside(const fs::path& root, const fs::path& p) {
  // Component-wise, so "/data/ridgeline2" is not taken to be inside "/data/ridgeline".
  return std::mismatch(root.begin(), root.end(), p.begin(), p.end()).first == root.end();
}

bool WriteAll(int fd, std::string_view text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked: if it takes 4 of 10, the next round starts at byte 4
    // with 6 left.
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

fs::path DataFolder::Locate(std::string_view commandLineOverride) {
  if (!commandLineOverride.empty()) return Absolute(fs::path(std::string(commandLineOverride)));
  // This variable and the command line name the data folder itself, so kAppFolder is not appended,
  // and relative values are accepted.
  if (const std::string_view dir = Env(kEnvVar); !dir.empty()) return Absolute(fs::path(std::string(dir)));
  if (const std::string_view xdg = Env("XDG_DATA_HOME"); !xdg.empty()) {
    const fs::path base{std::string(xdg)};
    if (base.is_absolute()) return (base / kAppFolder).lexically_normal();
    Log::Warning("DataFolder: ignoring XDG_DATA_HOME " + Quoted(xdg) + ": it is not an absolute path");
  }
  const fs::path home = HomeFolder();
  if (home.empty()) {
    Log::Error(std::string("DataFolder: no data folder: give one on the command line or set ") + kEnvVar +
               "; no home folder is known");
    return {};
  }
  return (Absolute(home) / ".local" / "share" / kAppFolder).lexically_normal();
}

DataFolder DataFolder::Open(std::string_view commandLineOverride) {
  return DataFolder(Locate(commandLineOverride));
}

DataFolder::DataFolder(const fs::path& root) {
  if (root.empty()) return;  // Locate has said why
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec || !fs::is_directory(root, ec)) {
    Log::Error("DataFolder: cannot create the data folder " + Quoted(root.string()) + ": " +
               (ec ? ec.message() : std::string("a file is in the way")));
    return;
  }
  // PathOf compares fully resolved paths with root_, so root_ must be resolved too. Otherwise a
  // root reached through a symlink would make its own files look outside.
  root_ = fs::canonical(root, ec);
  if (ec) {
    Log::Error("DataFolder: cannot resolve the data folder " + Quoted(root.string()) + ": " + ec.message());
    root_.clear();
    return;
  }
  usable_ = true;
}

// The checks run from cheap to costly, and only the last ones touch the file system. The target
// need not exist, since weakly_canonical resolves the part that does and appends the rest.
std::optional<fs::path> DataFolder::PathOf(std::string_view relative) const {
  auto refuse = [&](std::string_view why) -> std::optional<fs::path> {
    Log::Error("DataFolder: refused path " + Quoted(relative) + ": " + std::string(why));
    return std::nullopt;
  };
  if (!usable_) return refuse("there is no usable data folder");
  if (relative.empty()) return refuse("the path is empty");
  // C calls such as open stop at a NUL, so they would act on a shorter name than the one checked
  // here.
  if (relative.find('\0') != std::string_view::npos) return refuse("the path holds a NUL byte");
  const fs::path rel{std::string(relative)};
  if (rel.has_root_path()) return refuse("it is absolute; paths are relative to the data folder");
  // Compares whole components: "a..b" passes, while "a/../b" is refused even though it would stay
  // inside.
  for (const fs::path& part : rel) {
    if (part == "..") return refuse("it names \"..\"; paths may not leave the data folder");
  }
  std::error_code ec;
  // Resolves every symlink that exists along the way, so one pointing outside is caught here.
  const fs::path resolved = fs::weakly_canonical(root_ / rel, ec);
  if (ec) return refuse("it cannot be resolved: " + ec.message());
  if (!IsInside(root_, resolved)) {
    return refuse("it leads through a symlink to " + Quoted(resolved.string()) +
                  ", outside the data folder " + Quoted(root_.string()));
  }
  return resolved;
}

bool DataFolder::Exists(std::string_view relative) const {
  const std::optional<fs::path> path = PathOf(relative);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

bool DataFolder::CreateFolder(std::string_view relative) const {
  const std::optional<fs::path> path = PathOf(relative);
  if (!path) return false;
  std::error_code ec;
  fs::create_directories(*path, ec);
  // create_directories returns false for a folder that already exists, so success is judged by
  // what is there afterwards.
  if (ec || !fs::is_directory(*path, ec)) {
    Log::Error("DataFolder: cannot create folder " + Quoted(relative) + " in " + Quoted(root_.string()) +
               ": " + (ec ? ec.message() : std::string("a file is in the way")));
    return false;
  }
  return true;
}

std::optional<std::string> DataFolder::ReadText(std::string_view relative) const {
  const std::optional<fs::path> path = PathOf(relative);
  if (!path) return std::nullopt;
  std::error_code ec;
  const fs::file_status status = fs::status(*path, ec);
  if (status.type() == fs::file_type::not_found) return std::nullopt;  // not written yet: no error
  // Folders, pipes and devices are turned away before opening, as opening a pipe could block.
  if (!fs::is_regular_file(status)) {
    Log::Error("DataFolder: cannot read " + Quoted(path->string()) + ": not a regular file");
    return std::nullopt;
  }
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || in.bad()) {
    Log::Error("DataFolder: cannot read " + Quoted(path->string()) + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return std::move(text).str();
}

// The path is already resolved, so writing through a symlink inside the folder replaces the file
// it points to and keeps the link. A false from the last step, the folder sync, comes after the
// rename, so the new text may already be in place.
bool DataFolder::WriteText(std::string_view relative, std::string_view text) const {
  const std::optional<fs::path> path = PathOf(relative);
  if (!path) return false;
  const fs::path folder = path->parent_path();
  auto fail = [&](std::string_view why, int error) {
    Log::Error("DataFolder: cannot write " + Quoted(path->string()) + ": " + std::string(why) +
               (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    return false;
  };
  // The temporary file goes beside the target, which for the root itself would be outside.
  if (*path == root_) return fail("it names the data folder itself", 0);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail("its folder does not exist", 0);

  // A name of our own beside the target, so the rename stays on one file system.
  static std::atomic<unsigned> counter{0};
  // The process id keeps two running copies apart and the counter keeps calls within one apart:
  // "slot.txt" in process 4242 first becomes ".slot.txt.tmp-4242-0".
  const fs::path temp = folder / ("." + path->filename().string() + ".tmp-" + std::to_string(::getpid()) +
                                  "-" + std::to_string(counter.fetch_add(1)));
  // O_EXCL makes the open fail if the name is already taken, so a leftover file is never
  // overwritten.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("cannot create a temporary file", errno);
  const bool written = WriteAll(fd, text);
  // errno is saved after each step because the following calls can overwrite it before the failure
  // is reported.
  const int writeError = errno;
  // The data must reach the disk before the rename; otherwise a power cut could leave the final
  // name on an incomplete file.
  const bool synced = written && ::fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !synced || !closed) {
    ::unlink(temp.c_str());
    return fail(!written  ? "writing failed"
                : !synced ? "syncing failed"
                          : "closing failed",
                !written  ? writeError
                : !synced ? syncError
                          : errno);
  }
  // rename swaps the name in one step, so a reader opening the path gets the whole old file or the
  // whole new one.
  if (::rename(temp.c_str(), path->c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temp.c_str());
    return fail("cannot replace it", renameError);
  }
  // The rename itself lives in the folder's entry list: sync that too, or a power cut may undo it.
  if (!SyncFolder(folder)) return fail("syncing its folder failed", errno);
  return true;
}

}  // namespace engine
