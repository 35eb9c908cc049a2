/*
 * Keeps free objects in a ring that starts at head_ and holds queueCount_ entries: Get takes from
 * the front through PopFront, and Add and Recycle test for room before they call PushBack.
 */
#include "game/framework/ref_pool.h"

namespace TarnFramework::Core {

RefPool::RefPool(int _max) : MaxCount(_max) {
  // A zero or negative capacity gives an empty ring, and the size tests in Add and Recycle then
  // keep PushBack from dividing by zero.
  refQueue.assign(static_cast<std::size_t>(_max > 0 ? _max : 0), nullptr);
}

RefPool::~RefPool() {
  while (queueCount_ > 0) delete PopFront();
}

// Needs queueCount_ above 0, which Get and the destructor test first.
IRef* RefPool::PopFront() {
  IRef* ref = refQueue[static_cast<std::size_t>(head_)];
  refQueue[static_cast<std::size_t>(head_)] = nullptr;
  head_ = (head_ + 1) % static_cast<int>(refQueue.size());
  queueCount_ -= 1;
  return ref;
}

void RefPool::PushBack(IRef* ref) {
  const int size = static_cast<int>(refQueue.size());
  // With 3 slots, head_ 2 and queueCount_ 2, the object goes to slot (2 + 2) % 3 = 1.
  refQueue[static_cast<std::size_t>((head_ + queueCount_) % size)] = ref;
  queueCount_ += 1;
}

void RefPool::Add(std::unique_ptr<IRef> _ref) {
  if (_ref == nullptr) return;
  if (queueCount_ + RefUseCount < MaxCount && queueCount_ < static_cast<int>(refQueue.size()))
    PushBack(_ref.release());
  // Otherwise the pool is full and the object is dropped with the unique_ptr.
}

void RefPool::Recycle(IRef* _ref) {
  if (_ref == nullptr) return;
  _ref->Reset();
  if (queueCount_ + RefUseCount >= MaxCount || queueCount_ >= static_cast<int>(refQueue.size())) {
    _ref->Destroy();
    delete _ref;
    return;
  }
  PushBack(_ref);
  RefUseCount -= 1;
}

std::string RefPool::ToString() const {
  return "Ref Count:" + std::to_string(RefUseCount) + "  Queue Count:" + std::to_string(queueCount_);
}

}  // namespace TarnFramework::Core
