#pragma once
// Counts the heap allocations of the whole test program (operator new, replaced in
// allocation_counter.cpp), so a test can see whether a stretch of a run touched the heap.
#include <cstddef>
#include <cstdint>

namespace ridgeline_app::test {
/// operator new calls since the program started, from every thread.
std::uint64_t AllocationCount();
/// Marks the stretch a test counts; every allocation inside it calls AllocatedWhileWatched, where a
/// debugger's breakpoint shows who allocated (`break ridgeline_app::test::AllocatedWhileWatched`).
void WatchAllocations(bool on);
/// Called for each allocation while watched; does nothing itself.
void AllocatedWhileWatched(std::size_t size);
}  // namespace ridgeline_app::test
