// The physics backend's memory. The backend's broad phase rebalances its tree by comparing the
// addresses of its nodes, so where the process heap puts them would decide in which order new
// pairs are found, contacts are solved and reported. Its blocks come instead from one region of
// our own, handed out in the order they are asked for and reused newest first by size, so that
// their addresses keep the same order on every run whatever the rest of the heap does.
#pragma once

#include <cstddef>

namespace phys {

// Makes the backend allocate from the region from now on; the first call installs it, later
// calls do nothing. Blocks the backend made before are still freed on the process heap.
void useBackendHeap();

// What the backend calls once installed: blocks aligned to 16, null when none is left. Freeing a
// block the process heap made hands it back there; null is ignored.
void* backendHeapAlloc(std::size_t size);
void backendHeapFree(void* block);

} // namespace phys
