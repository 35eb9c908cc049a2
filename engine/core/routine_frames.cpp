// Routine frames from per-size free lists. A coroutine's frame is allocated when the routine is
// called and freed when it ends; routines start all through a race (a crash's reset delay, a
// buff's timer, a screen's fade), so without reuse each would touch the heap mid-race. Frames up
// to 2 KiB are rounded up to 64-byte classes and kept when freed; a few of each class are made
// up front. Larger frames go straight to the heap. Sanitizer builds skip the lists, so the
// address sanitizer sees every frame.
#include <cstdint>
#include <mutex>
#include <new>

#include "engine/core/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define RIDGELINE_ROUTINE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGELINE_ROUTINE_POOL 0
#endif
#endif
#ifndef RIDGELINE_ROUTINE_POOL
#define RIDGELINE_ROUTINE_POOL 1
#endif

namespace engine {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // up to 2 KiB
constexpr int kReservePerClass = 4;

struct FreeFrame {
  FreeFrame* next;
};

struct FramePool {
  std::mutex mutex;
  FreeFrame* lists[kClasses] = {};

  FramePool() {
    for (std::size_t cls = 0; cls < kClasses; ++cls)
      for (int i = 0; i < kReservePerClass; ++i) {
        auto* f = static_cast<FreeFrame*>(::operator new((cls + 1) * kGranule));
        f->next = lists[cls];
        lists[cls] = f;
      }
  }
};

[[maybe_unused]] FramePool& Pool() {
  static FramePool* pool = new FramePool;  // never destroyed: routines may end during exit
  return *pool;
}

[[maybe_unused]] std::size_t ClassOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
#if RIDGELINE_ROUTINE_POOL
  const std::size_t cls = ClassOf(size == 0 ? 1 : size);
  if (cls < kClasses) {
    FramePool& pool = Pool();
    {
      const std::lock_guard<std::mutex> lock(pool.mutex);
      if (FreeFrame* f = pool.lists[cls]) {
        pool.lists[cls] = f->next;
        return f;
      }
    }
    return ::operator new((cls + 1) * kGranule);
  }
#endif
  return ::operator new(size);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  if (frame == nullptr) return;
#if RIDGELINE_ROUTINE_POOL
  const std::size_t cls = ClassOf(size == 0 ? 1 : size);
  if (cls < kClasses) {
    FramePool& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = pool.lists[cls];
    pool.lists[cls] = f;
    return;
  }
#else
  (void)size;
#endif
  ::operator delete(frame);
}

}  // namespace engine
