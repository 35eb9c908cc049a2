#pragma once
// Counts heap allocations of the whole program, so benchmarks can report allocations per operation.
#include <cstdint>

namespace bench {
/// Allocations (operator new calls) since the program started.
std::uint64_t AllocationCount();
}  // namespace bench
