#include "engine/physics/detail/bullet_allocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RIDGELINE_BULLET_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGELINE_BULLET_POOL 0
#endif
#endif
#ifndef RIDGELINE_BULLET_POOL
#define RIDGELINE_BULLET_POOL 1
#endif

namespace engine::detail {

namespace {

// Sits just before every block the pool hands out.
struct Header {
  void* raw = nullptr;    // what operator new returned
  std::uint32_t cls = 0;  // size class, or kDirect
  std::uint32_t tag = 0;  // kTag: ours (Bullet's default allocator keeps a pointer here instead)
};
static_assert(sizeof(Header) == 16, "the header keeps 16-byte alignment");

constexpr std::uint32_t kTag = 0xB1A5F00Du;  // never the high half of a user-space pointer
constexpr std::uint32_t kDirect = 0xffffffffu;
constexpr int kMinShift = 5;               // 32 bytes
constexpr int kClasses = 16;               // up to 1 MiB; larger blocks are not kept
constexpr std::size_t kMaxAlignment = 64;  // larger alignments go direct
constexpr std::size_t kSlack = sizeof(Header) + kMaxAlignment - alignof(std::max_align_t);
constexpr int kReserveClasses = 8;  // up to 4 KiB: what new pairs ask for
constexpr int kMinReserveBlocks = 16;

std::size_t ClassSize(int cls) {
  return std::size_t{1} << (kMinShift + cls);
}

int ClassOf(std::size_t size) {
  int cls = 0;
  while (cls < kClasses && ClassSize(cls) < size) ++cls;
  return cls < kClasses ? cls : -1;
}

struct FreeBlock {
  FreeBlock* next = nullptr;
};

struct Pool {
  std::mutex mutex;  // Bullet runs on one thread, but a loader may build a mesh on another
  FreeBlock* lists[kClasses] = {};
  std::uint64_t fresh = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: Bullet may free blocks during exit
  return *pool;
}

void* Place(void* raw, std::uint32_t cls, std::size_t alignment) {
  const auto base = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
  const std::uintptr_t user = (base + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
  Header* h = reinterpret_cast<Header*>(user) - 1;
  h->raw = raw;
  h->cls = cls;
  h->tag = kTag;
  return reinterpret_cast<void*>(user);
}

[[maybe_unused]] void* PoolAlloc(std::size_t size, int alignment) {
  const std::size_t align = alignment > 16 ? static_cast<std::size_t>(alignment) : 16;
  const int cls = align <= kMaxAlignment ? ClassOf(size) : -1;
  Pool& pool = ThePool();
  if (cls < 0) {
    void* raw = ::operator new(size + sizeof(Header) + align);
    {
      const std::lock_guard<std::mutex> lock(pool.mutex);
      ++pool.fresh;
    }
    return Place(raw, kDirect, align);
  }
  void* raw = nullptr;
  {
    const std::lock_guard<std::mutex> lock(pool.mutex);
    if (FreeBlock* b = pool.lists[cls]) {
      pool.lists[cls] = b->next;
      raw = b;
    } else {
      ++pool.fresh;
    }
  }
  if (raw == nullptr) raw = ::operator new(ClassSize(cls) + kSlack);
  return Place(raw, static_cast<std::uint32_t>(cls), align);
}

[[maybe_unused]] void PoolFree(void* p) {
  if (p == nullptr) return;
  const Header* h = static_cast<const Header*>(p) - 1;
  if (h->tag != kTag) {
    // Handed out by Bullet's default allocator before the pool was installed: it keeps the
    // pointer malloc returned just before the block.
    std::free(static_cast<void**>(p)[-1]);
    return;
  }
  void* raw = h->raw;
  const std::uint32_t cls = h->cls;
  if (cls == kDirect) {
    ::operator delete(raw);
    return;
  }
  Pool& pool = ThePool();
  const std::lock_guard<std::mutex> lock(pool.mutex);
  auto* b = static_cast<FreeBlock*>(raw);
  b->next = pool.lists[cls];
  pool.lists[cls] = b;
}

#if RIDGELINE_BULLET_POOL
// Before main: no Bullet object exists yet.
const bool gInstalled = [] {
  btAlignedAllocSetCustomAligned(PoolAlloc, PoolFree);
  return true;
}();
#else
const bool gInstalled = false;
#endif

}  // namespace

bool BulletPoolActive() {
  return gInstalled;
}

void ReserveBulletPool(int bytesPerSize) {
  if (!gInstalled || bytesPerSize <= 0) return;
  Pool& pool = ThePool();
  for (int cls = 0; cls < kReserveClasses; ++cls) {
    // Small blocks are asked for most (a pair's child lists, hash tables): more of them.
    const int blocksPerClass = std::max(kMinReserveBlocks, bytesPerSize / static_cast<int>(ClassSize(cls)));
    int have = 0;
    {
      const std::lock_guard<std::mutex> lock(pool.mutex);
      for (const FreeBlock* b = pool.lists[cls]; b != nullptr && have < blocksPerClass; b = b->next) ++have;
    }
    for (; have < blocksPerClass; ++have) {
      void* raw = ::operator new(ClassSize(cls) + kSlack);
      const std::lock_guard<std::mutex> lock(pool.mutex);
      ++pool.fresh;
      auto* b = static_cast<FreeBlock*>(raw);
      b->next = pool.lists[cls];
      pool.lists[cls] = b;
    }
  }
}

std::uint64_t BulletPoolFreshBlocks() {
  Pool& pool = ThePool();
  const std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.fresh;
}

}  // namespace engine::detail
