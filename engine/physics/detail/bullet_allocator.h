#pragma once
// Internal to engine/physics: the allocator Bullet's memory goes through.
//
// Bullet allocates whenever two bodies first meet (a compound pair's child algorithms, a
// compound-compound pair's cache, the arrays a new pair fills on its first step) and frees it all
// when they part, so a race that passes bodies by each other would touch the heap every few steps.
// Blocks freed by Bullet go on per-size free lists instead and are handed out again, so once the
// lists hold a race's worth of blocks no step allocates. Fresh blocks come from operator new.
//
// The allocator is installed before main (Bullet allocates nothing earlier) and stays for the
// process; blocks Bullet's own default allocator handed out before it are still freed correctly.
// Sanitizer builds leave Bullet on its own allocator, so the address sanitizer sees every block.
#include <cstddef>
#include <cstdint>

namespace engine::detail {

/// Whether Bullet's allocations go through the recycling pool in this build.
bool BulletPoolActive();

/// Makes sure every small size class (up to 4 KiB) holds about `bytesPerSize` bytes of free blocks,
/// at least 16 (the pairs a race forms later then find them ready). Cheap when they are there.
void ReserveBulletPool(int bytesPerSize);

/// Blocks fetched from operator new by the pool so far (its heap allocations), for tests.
std::uint64_t BulletPoolFreshBlocks();

}  // namespace engine::detail
