#pragma once
// RefPool: a small pool of reusable objects with a fixed capacity. Objects handed out by Get and
// not yet recycled are "counted" while the pool has room; past the cap, Get makes fresh uncounted
// objects and Recycle destroys what it cannot queue. Free queue + counted never exceed MaxCount.
#include <cassert>
#include <memory>
#include <string>
#include <vector>

namespace TarnFramework::Core {

/// A poolable object.
class IRef {
 public:
  virtual ~IRef() = default;
  /// Back to the fresh state.
  virtual void Reset() = 0;
  /// Final release, before the pool deletes an object it cannot keep.
  virtual void Destroy() = 0;
};

class RefPool {
 public:
  /// `_max`: capacity, fixed for the pool's life. The free queue's storage is reserved here.
  explicit RefPool(int _max);
  ~RefPool();
  RefPool(const RefPool&) = delete;
  RefPool& operator=(const RefPool&) = delete;

  /// Objects handed out and counted.
  int RefUseCount = 0;
  /// Capacity.
  const int MaxCount;

  /// The oldest free object (counted), or a new T: counted while there is room, else uncounted.
  /// The caller holds it until Recycle.
  template <class T>
  T* Get() {
    if (queueCount_ > 0) {
      IRef* ref = PopFront();
      RefUseCount += 1;
      assert(dynamic_cast<T*>(ref) != nullptr && "a pool holds one kind of object");
      return static_cast<T*>(ref);
    }
    T* fresh = new T();
    if (RefUseCount + queueCount_ < MaxCount) RefUseCount += 1;
    return fresh;
  }
  /// Puts a new object in the free queue if there is room; otherwise it is deleted.
  void Add(std::unique_ptr<IRef> _ref);
  /// Resets the object and queues it, or (at the cap) destroys and deletes it. Takes ownership:
  /// the object must have come from new (Get makes them so).
  void Recycle(IRef* _ref);
  /// Free-queue length.
  int GetRefCount() const { return queueCount_; }
  /// "Ref Count:{RefUseCount}  Queue Count:{queue length}".
  std::string ToString() const;

 private:
  IRef* PopFront();
  void PushBack(IRef* ref);

  // The free queue (oldest first): a ring of MaxCount slots, so queueing never allocates.
  std::vector<IRef*> refQueue;
  int head_ = 0;
  int queueCount_ = 0;
};

}  // namespace TarnFramework::Core
