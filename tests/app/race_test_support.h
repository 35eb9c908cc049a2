#pragma once
// Shared set-up of the race runner tests: fresh temporary folders, a copy of the content with a
// small practice level added (the straight-then-curving test road with a six-slot grid, the race
// manager, the racer loader and four obstacles, and no finish), and a way to run the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "apps/scratch_dir.h"

namespace ridgeline_app::test {

namespace fs = std::filesystem;

/// A fresh folder for one test's files, removed when the object goes.
class TempDir : public ScratchDir {
 public:
  TempDir() : ScratchDir("ridgeline-race") {}
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Obstacles of the practice level: distance along the road (z) and offset across it (x), metres.
struct PracticeObstacle {
  float z;
  float x;
};
inline const std::vector<PracticeObstacle>& PracticeObstacles() {
  static const std::vector<PracticeObstacle> list = {{200.0f, 0.0f}, {300.0f, -3.0f}, {380.0f, 3.0f}};
  return list;
}

/// Copies the content to `root` and adds the scene "Practice": the test road, a grid of six
/// slots (two abreast, 10 m apart, the player's slot 3), the race manager and racer loader, and
/// 1.5 m boxes tagged "Obstacle" on the straight. It has no finish: a race on it only times out.
inline void MakePracticeContent(const fs::path& root) {
  fs::copy(RIDGELINE_ASSETS_DIR, root, fs::copy_options::recursive);
  nlohmann::json scene = nlohmann::json::parse(ReadFile(root / "Scenes/Tests/TestRoad.json"));
  nlohmann::json& objects = scene["objects"];
  nlohmann::json slots = nlohmann::json::array();
  nlohmann::json refs = nlohmann::json::array();
  for (int i = 0; i < 6; ++i) {
    const std::string id = "slot" + std::to_string(i);
    slots.push_back({{"id", id},
                     {"name", "Slot" + std::to_string(i)},
                     {"position", {i % 2 == 0 ? -2.0 : 2.0, 0.5, 60.0 - 10.0 * (i / 2)}}});
    refs.push_back({{"ref", id}});
  }
  objects.push_back({{"id", "grid"},
                     {"name", "Grid"},
                     {"components", {{{"type", "BeginQueue"}, {"PosNodes", refs}, {"PlayerIndex", 3}}}},
                     {"children", slots}});
  objects.push_back({{"id", "queue"}, {"name", "ResetQueue"}, {"components", {{{"type", "ResetQueue"}}}}});
  objects.push_back({{"id", "manager"},
                     {"name", "GameManager"},
                     {"components",
                      {{{"type", "GameManager"},
                        {"spline", {{"ref", "road"}}},
                        {"resetQueue", {{"ref", "queue"}}},
                        {"roadWidth", {{"ref", "road"}}},
                        {"resetPoints", {{"ref", "road"}}},
                        {"beginQueue", {{"ref", "grid"}}}}}}});
  objects.push_back({{"id", "loader"},
                     {"name", "GameResLoader"},
                     {"components", {{{"type", "GameResLoader"}, {"effectRoot", {{"ref", "effects"}}}}}},
                     {"children", {{{"id", "effects"}, {"name", "Effects"}}}}});
  int k = 0;
  for (const PracticeObstacle& o : PracticeObstacles())
    objects.push_back({{"name", "Obstacle" + std::to_string(k++)},
                       {"tag", "Obstacle"},
                       {"position", {o.x, 0.75, o.z}},
                       {"components", {{{"type", "BoxCollider"}, {"size", {1.5, 1.5, 1.5}}}}}});
  std::ofstream(root / "Scenes/Practice.json") << scene.dump(1);
}

/// The program next to the test binaries.
inline fs::path ProgramPath() {
  return fs::path(RIDGELINE_TEST_BINARY_DIR).parent_path() / "apps" / "ridgeline";
}

/// Runs the program with `args` in a shell; returns its exit status, its output in `out`.
inline int RunProgram(const std::string& args, std::string& out) {
  const std::string command = ProgramPath().string() + " " + args + " 2>&1";
  out.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Tests of the program on the practice content: the content is made once for the test suite,
/// each test gets a fresh data folder.
class PracticeProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content_ = std::make_unique<TempDir>();
    MakePracticeContent(content_->path());
  }
  static void TearDownTestSuite() { content_.reset(); }

  /// Runs `ridgeline race ARGS` in its own process on the practice content.
  int Program(const std::string& args, std::string& out) {
    return RunProgram(
        "race " + args + " --assets " + content_->path().string() + " --data-dir " + data.path().string(),
        out);
  }

  static inline std::unique_ptr<TempDir> content_;
  TempDir data;
};

/// FNV-1a, 64 bits.
inline std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace ridgeline_app::test
