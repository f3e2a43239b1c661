// Memory below 2 GiB, for resource data areas and pools: their pointer fixups patch 32-bit fields
// with absolute addresses, so every such block must have an address that fits in 32 bits.
#pragma once

#include <cstddef>

namespace os {

// A block of at least size bytes, zero-filled, aligned to alignment (a power of two, at least 16
// is used); null when the low address space is exhausted. Any thread.
void* lowAlloc(std::size_t size, std::size_t alignment = 16);
// Returns a block of lowAlloc to the arena; null is ignored. The space is reused by later blocks.
void lowFree(void* block);
// The size lowAlloc granted the block (its request rounded up); 0 for a block it does not know.
std::size_t lowSize(const void* block);

} // namespace os
