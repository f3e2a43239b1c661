/*
 * Hands out zero-filled blocks from low memory that it maps in large chunks. alloc takes the first
 * free range that fits and maps another chunk when none does; free finds the block's size and
 * gives the range back, joined to its neighbours. The bookkeeping sits in two maps beside the
 * memory, not in headers within it, and one mutex guards both. Chunks are kept for the life of the
 * process.
 */
#include "platform/os/LowArena.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace os {

namespace {

constexpr std::size_t kChunkSize = std::size_t(64) << 20; // reserved at a time
constexpr std::size_t kGranule = 16;

// Works only for a step that is a power of two: roundUp(20, 16) is 35 with the low four bits
// cleared, 32.
std::size_t roundUp(std::size_t value, std::size_t step) { return (value + step - 1) & ~(step - 1); }

// First-fit allocator over chunks mapped with MAP_32BIT. Free ranges are kept by address and
// merged with their neighbours, so freed space is found again by the next request that fits.
class LowArena {
public:
    void* alloc(std::size_t size, std::size_t alignment)
    {
        // A zero-size request becomes 16 bytes, so it still gets an address of its own.
        size = roundUp(size ? size : 1, kGranule);
        if (alignment < kGranule)
            alignment = kGranule;
        std::lock_guard<std::mutex> lock(mutex);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (void* block = take(size, alignment))
                return block;
            // The extra alignment bytes leave room to move the start up within the new range.
            if (!grow(size + alignment))
                return nullptr;
        }
        return nullptr;
    }

    void free(void* block)
    {
        if (!block)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        // A pointer that is not currently granted is ignored.
        auto used = granted.find(std::uintptr_t(block));
        if (used == granted.end())
            return;
        const std::uintptr_t start = used->first;
        const std::size_t size = used->second;
        granted.erase(used);
        release(start, size);
    }

    std::size_t size(const void* block)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto used = granted.find(std::uintptr_t(block));
        return used == granted.end() ? 0 : used->second;
    }

private:
    // The caller holds the mutex, as for release and grow.
    void* take(std::size_t size, std::size_t alignment)
    {
        for (auto range = freeRanges.begin(); range != freeRanges.end(); ++range) {
            const std::uintptr_t start = range->first;
            const std::uintptr_t end = start + range->second;
            const std::uintptr_t aligned = roundUp(start, alignment);
            if (aligned + size > end)
                continue;
            // The range is split into what lies before and after the block. From 0x1010 to 0x2000,
            // a request of 0x100 aligned to 0x100 takes 0x1100 and leaves 0xF0 bytes below and
            // 0xE00 above.
            freeRanges.erase(range);
            if (aligned > start)
                freeRanges[start] = aligned - start;
            if (aligned + size < end)
                freeRanges[aligned + size] = end - (aligned + size);
            granted[aligned] = size;
            void* block = reinterpret_cast<void*>(aligned);
            // Reused ranges still hold their last owner's bytes.
            std::memset(block, 0, size);
            return block;
        }
        return nullptr;
    }

    void release(std::uintptr_t start, std::size_t size)
    {
        // Joins the following range first, then the preceding one. With 0x100 bytes free at 0x1000
        // and at 0x1200, releasing 0x100 at 0x1100 leaves one range of 0x300 at 0x1000.
        auto next = freeRanges.lower_bound(start);
        if (next != freeRanges.end() && start + size == next->first) {
            size += next->second;
            next = freeRanges.erase(next);
        }
        if (next != freeRanges.begin()) {
            auto previous = std::prev(next);
            if (previous->first + previous->second == start) {
                previous->second += size;
                return;
            }
        }
        freeRanges[start] = size;
    }

    bool grow(std::size_t atLeast)
    {
        // Whole chunks only: a need of 65 MiB maps 128.
        const std::size_t size = roundUp(atLeast > kChunkSize ? atLeast : kChunkSize, kChunkSize);
        void* chunk = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_NORESERVE, -1, 0);
        if (chunk == MAP_FAILED)
            return false;
        release(std::uintptr_t(chunk), size);
        return true;
    }

    std::mutex mutex;
    std::map<std::uintptr_t, std::size_t> freeRanges; // start -> bytes
    std::map<std::uintptr_t, std::size_t> granted;    // start -> bytes
};

LowArena& arena()
{
    static LowArena* instance = new LowArena; // never destroyed: blocks may outlive static teardown
    return *instance;
}

} // namespace

void* lowAlloc(std::size_t size, std::size_t alignment) { return arena().alloc(size, alignment); }
void lowFree(void* block) { arena().free(block); }
std::size_t lowSize(const void* block) { return arena().size(block); }

} // namespace os
