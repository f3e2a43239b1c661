#include "platform/physics/BackendHeap.h"

#include <LinearMath/btAlignedAllocator.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define BACKEND_HEAP_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BACKEND_HEAP_LEAK_CHECKED 1
#endif
#endif
#ifdef BACKEND_HEAP_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace phys {

namespace {

constexpr std::size_t kRegionSize = std::size_t(256) << 20; // reserved, touched as used
constexpr std::size_t kRootStep = std::size_t(1) << 20;     // what the leak check reads, grown as used
constexpr std::size_t kGranule = 16;                        // a block's header and its alignment
constexpr std::size_t kSmallClasses = 256;                  // sizes up to 4 KiB in 16-byte steps
constexpr std::size_t kClasses = kSmallClasses + 64;        // then one class per power of two

struct FreeBlock {
    FreeBlock* next;
};

// Size class, the block's bytes (header included) for that class.
std::size_t classOf(std::size_t bytes)
{
    if (bytes <= kSmallClasses * kGranule)
        return (bytes + kGranule - 1) / kGranule - 1;
    if (bytes > kRegionSize)
        return kClasses; // none: the process heap's
    std::size_t power = 0;
    while ((std::size_t(1) << power) < bytes)
        ++power;
    return kSmallClasses + power;
}

std::size_t classBytes(std::size_t sizeClass)
{
    return sizeClass < kSmallClasses ? (sizeClass + 1) * kGranule
                                     : std::size_t(1) << (sizeClass - kSmallClasses);
}

class Region {
public:
    void* alloc(std::size_t size)
    {
        const std::size_t bytes = size + kGranule > size ? size + kGranule : 0;
        if (bytes == 0)
            return nullptr;
        const std::size_t sizeClass = classOf(bytes);
        std::lock_guard<std::mutex> lock(mutex);
        unsigned char* block = nullptr;
        if (sizeClass < kClasses && freeLists[sizeClass]) {
            FreeBlock* reused = freeLists[sizeClass];
            ASAN_UNPOISON_MEMORY_REGION(reused, sizeof(FreeBlock));
            freeLists[sizeClass] = reused->next;
            block = reinterpret_cast<unsigned char*>(reused);
        } else if (sizeClass < kClasses && reserve() && classBytes(sizeClass) <= std::size_t(end - next)) {
            block = next;
            next += classBytes(sizeClass);
            coverUsed();
        } else {
            return std::malloc(size); // past the region: the process heap's order
        }
        ASAN_UNPOISON_MEMORY_REGION(block, kGranule + size);
        std::memcpy(block, &sizeClass, sizeof sizeClass);
        return block + kGranule;
    }

    void free(void* pointer)
    {
        auto* at = static_cast<unsigned char*>(pointer);
        if (!at)
            return;
        if (at < start || at >= end) {
            std::free(pointer); // made before the region was in use, or past its end
            return;
        }
        unsigned char* block = at - kGranule;
        std::size_t sizeClass;
        std::memcpy(&sizeClass, block, sizeof sizeClass);
        std::lock_guard<std::mutex> lock(mutex);
        auto* freed = reinterpret_cast<FreeBlock*>(block);
        freed->next = freeLists[sizeClass];
        freeLists[sizeClass] = freed;
        // A read or write of a freed block is caught in the sanitized builds.
        ASAN_POISON_MEMORY_REGION(block, classBytes(sizeClass));
    }

private:
    bool reserve()
    {
        if (start)
            return true;
        void* mapped = mmap(nullptr, kRegionSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED)
            return false;
        start = next = rooted = static_cast<unsigned char*>(mapped);
        end = start + kRegionSize;
        return true;
    }

    // The backend's blocks hold the only pointers to some of ours: the leak check reads the part
    // of the region in use.
    void coverUsed()
    {
        while (rooted < next) {
#ifdef BACKEND_HEAP_LEAK_CHECKED
            __lsan_register_root_region(rooted, kRootStep);
#endif
            rooted += kRootStep;
        }
    }

    std::mutex mutex;
    unsigned char* start = nullptr;
    unsigned char* next = nullptr;
    unsigned char* end = nullptr;
    unsigned char* rooted = nullptr; // the leak check reads start .. rooted
    FreeBlock* freeLists[kClasses] = {};
};

Region& region()
{
    static Region* made = new Region; // never destroyed: the backend may free blocks at exit
    return *made;
}

} // namespace

void* backendHeapAlloc(std::size_t size)
{
    return region().alloc(size);
}
void backendHeapFree(void* block)
{
    region().free(block);
}

void useBackendHeap()
{
    static const bool installed = [] {
        btAlignedAllocSetCustom(backendHeapAlloc, backendHeapFree);
        return true;
    }();
    (void)installed;
}

} // namespace phys
