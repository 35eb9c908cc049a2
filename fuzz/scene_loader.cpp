// Fuzzes the scene loader: bytes -> a document -> a live scene in a fresh runtime -> one frame ->
// written back -> unloaded. Prefab instances resolve against the committed assets. The test
// component types give the documents fields of every kind and callbacks to run at Start.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_writer.h"
#include "tests/engine/scene/scene_test_types.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  engine::Log::SetConsole(false);
  scene_test::RegisterSceneTestTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Runtime runtime;
  engine::Scene* scene = runtime.CreateScene("Fuzz", "fuzz.json");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t before = runtime.ObjectCount();
  if (engine::SceneLoader::BuildText(text, "fuzz.json", scene)) {
    runtime.Tick();
    const engine::Json doc = engine::SceneWriter::WriteScene(*scene);
    (void)engine::SceneWriter::ToText(doc);
    runtime.UnloadScene(scene);
  } else if (runtime.ObjectCount() != before) {
    __builtin_trap();  // a failed load must leave nothing behind
  }
  return 0;
}
