#pragma once
// LoadQueue: the runtime system behind every asynchronous load. Work queued during frame N runs
// at the start of frame N + 1 (the runtime's BeginFrame), in the order it was queued, so a load
// never completes in the frame that asked for it and headless runs repeat exactly.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/runtime.h"

namespace engine::detail {

class LoadQueue final : public RuntimeSystem {
 public:
  static LoadQueue& Instance();

  /// Queues work for the next frame of the current runtime (registering with it if needed).
  /// Returns false when there is no runtime; the work is then dropped.
  bool Queue(std::function<void()> work);
  /// Work waiting for the current runtime's next frame.
  std::size_t PendingCount() const;

  void BeginFrame() override;

 private:
  struct Item {
    Runtime* runtime = nullptr;
    std::int64_t frame = 0;  // frame count when queued
    std::function<void()> work;
  };
  std::vector<Item> pending_;
  std::vector<Item> ready_;
};

}  // namespace engine::detail
