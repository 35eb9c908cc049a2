#pragma once
// AsyncOperation: an engine operation that completes on a later frame (scene and resource loads).
// Shared, so the caller and the engine can both hold it.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  /// 0..1; 1 once done.
  float progress() const { return done_ ? 1.0f : progress_; }
  /// Called once when the operation completes (at once if it already has).
  void OnCompleted(std::function<void(AsyncOperation&)> callback) {
    if (done_)
      callback(*this);
    else
      callbacks_.push_back(std::move(callback));
  }
  /// For the engine: marks the operation done and runs its callbacks.
  void Complete() {
    if (done_) return;
    done_ = true;
    auto cbs = std::move(callbacks_);
    for (auto& cb : cbs) cb(*this);
  }
  void SetProgress(float p) { progress_ = p; }

 private:
  bool done_ = false;
  float progress_ = 0.0f;
  std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

}  // namespace engine
