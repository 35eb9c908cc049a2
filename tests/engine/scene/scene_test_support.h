#pragma once
// Shared set-up of the scene tests: a fresh runtime per test, the test component types, captured
// log lines, and temporary assets folders for documents that must live in files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/scene/scene_test_types.h"

namespace scene_test {

/// A fresh folder used as the assets root while it lives; removed afterwards.
class TempAssets {
 public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ridgeline-scene-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    engine::Resources::SetAssetsRoot(root_);
  }
  ~TempAssets() {
    engine::Resources::SetAssetsRoot({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  /// Writes `text` to <root>/<relative>, creating folders.
  void Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    RegisterSceneTestTypes();
    engine::Log::SetConsole(false);
    engine::Resources::ClearCache();
  }
  ~SceneTest() override { engine::Log::SetConsole(true); }

  /// The one error the last step logged (fails the test when there is not exactly one).
  std::string OnlyError() const {
    const auto errors = log_.Of(engine::LogLevel::Error);
    EXPECT_EQ(errors.size(), 1u) << (errors.empty() ? std::string("no error") : errors.back());
    return errors.empty() ? std::string() : errors.front();
  }

  engine::LogCapture log_;
  std::unique_ptr<engine::Runtime> runtime_ = std::make_unique<engine::Runtime>();
  engine::Runtime& rt() { return *runtime_; }
};

}  // namespace scene_test
