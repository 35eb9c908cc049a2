// The test program's global operator new and delete, counting every allocation. Kept in a file of
// its own, so no call site inlines the pairing of operator new with free.
#include "tests/app/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<bool> g_watched{false};

void Count(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_watched.load(std::memory_order_relaxed)) ridgeline_app::test::AllocatedWhileWatched(size);
}
}  // namespace

namespace ridgeline_app::test {
std::uint64_t AllocationCount() {
  return g_allocations.load(std::memory_order_relaxed);
}
void WatchAllocations(bool on) {
  g_watched.store(on, std::memory_order_relaxed);
}
__attribute__((noinline)) void AllocatedWhileWatched(std::size_t size) {
  asm volatile("" : : "r"(size));
}
}  // namespace ridgeline_app::test

void* operator new(std::size_t size) {
  Count(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count(size);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
