#include "engine/resources/detail/load_queue.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine::detail {

LoadQueue& LoadQueue::Instance() {
  static LoadQueue queue;
  return queue;
}

bool LoadQueue::Queue(std::function<void()> work) {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr) return false;
  rt->AddSystem(this);  // no-op when already registered
  pending_.push_back({rt, rt->time().frameCount, std::move(work)});
  return true;
}

std::size_t LoadQueue::PendingCount() const {
  std::size_t n = 0;
  for (const Item& i : pending_) n += i.runtime == Runtime::Current() ? 1 : 0;
  return n;
}

void LoadQueue::BeginFrame() {
  Runtime* rt = Runtime::Current();
  if (rt == nullptr) return;
  const std::int64_t frame = rt->time().frameCount;
  // Take what is due first: work queued by the work itself waits for the next frame.
  ready_.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Item& item = pending_[i];
    if (item.runtime == rt && item.frame < frame) {
      ready_.push_back(std::move(item));
    } else if (item.runtime == rt && item.frame > frame) {
      // Queued at a later frame than this runtime has reached: left by an earlier runtime that
      // lived at the same address. Its frame is over; drop it.
    } else {
      if (kept != i) pending_[kept] = std::move(item);
      ++kept;
    }
  }
  pending_.resize(kept);
  std::vector<Item> run;
  run.swap(ready_);
  for (Item& item : run) {
    try {
      item.work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception while completing a load: ") + e.what());
    }
  }
}

}  // namespace engine::detail
