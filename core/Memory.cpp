/*
 * Wraps the process heap and adds a bump arena, a stack of scratch marks and a fixed pool of list
 * nodes. The process-wide scratch area has no bytes to grant until initScratchArea gives it a
 * block; each mark then starts where the one below it ends, and the area's top pointer links them
 * in nesting order. List nodes live in a static array and move between the free list and their
 * users' lists, so taking one costs no heap allocation.
 */
#include "core/Memory.h"

#include "core/Log.h"
#include "platform/os/Os.h"

#include <cstdint>
#include <cstring>

namespace {

void fill(void* block, u32 size)
{
    if (block)
        std::memset(block, 0, size);
}

// The step must be a power of two, because the mask clears the low bits: with step 32, 33 becomes
// 64 and 64 stays 64.
std::uintptr_t roundUp(std::uintptr_t value, std::uintptr_t step) { return (value + step - 1) & ~(step - 1); }

u32 cap32(u64 value) { return value > 0xffffffffull ? 0xffffffffu : u32(value); }

} // namespace

void* memAllocZeroed(u32 size)
{
    void* block = os::heapAlloc(size);
    if (!block)
        fatalError("Out of memory -- allocation of %d bytes failed.", int(size));
    fill(block, size);
    return block;
}

void* memAllocZeroedAt(u32 size, const char* file, int line)
{
    void* block = os::heapAlloc(size);
    if (!block)
        fatalError("Out of memory -- allocation of %d bytes at %s:%d failed.", int(size), file, line);
    fill(block, size);
    return block;
}

void* memAllocZeroedNoCheck(u32 size)
{
    void* block = os::heapAlloc(size);
    fill(block, size);
    return block;
}

void* memAlloc(u32 size) { return os::heapAlloc(size); }

void* memRealloc(void* block, u32 size)
{
    if (size == 0) {
        os::heapFree(block);
        return nullptr;
    }
    if (!block)
        return os::heapAlloc(size);
    return os::heapRealloc(block, size);
}

void memFree(void* block) { os::heapFree(block); }

u32 memSize(const void* block) { return block ? cap32(os::heapSize(block)) : 0xffffffffu; }

void* memAllocAligned(u32 alignment, u32 size)
{
    BH_ASSERT(alignment && (alignment & (alignment - 1)) == 0, "alignment must be a power of two");
    // The raw pointer needs a whole pointer-sized word below the handed-out block.
    const u32 slack = alignment + u32(sizeof(void*)) - 1;
    u8* raw = static_cast<u8*>(memAllocZeroed(size + slack));
    // Rounding down after adding the slack lands at least one pointer and at most slack bytes
    // above raw, so both the saved word and size bytes fit. With 8-byte pointers and alignment 16
    // the slack is 23: raw 0x1008 gives 0x101F, cut to 0x1010. The mask is widened before it is
    // inverted; a 32-bit inverse would clear the upper half of a 64-bit address.
    u8* block = reinterpret_cast<u8*>((std::uintptr_t(raw) + slack) & ~std::uintptr_t(alignment - 1));
    // Copied bytewise because an alignment smaller than a pointer can leave this word unaligned.
    std::memcpy(block - sizeof(void*), &raw, sizeof raw);
    return block;
}

void memFreeAligned(void* block)
{
    if (!block)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<u8*>(block) - sizeof(void*), sizeof raw);
    memFree(raw);
}

u32 availableVirtualMemory() { return cap32(os::memoryStatus().availableVirtual); }
u32 totalVirtualMemory() { return cap32(os::memoryStatus().totalVirtual); }

u32 usedVirtualMemory()
{
    const u32 total = totalVirtualMemory();
    const u32 available = availableVirtualMemory();
    // The two figures come from separate queries, so the comparison keeps the unsigned subtraction
    // from wrapping.
    return total > available ? total - available : 0;
}

void LinearArena::setBlock(void* base, u32 size)
{
    // Only the start moves; the end still counts from the unrounded base, so up to 31 bytes are
    // lost. Base 0x1010 with size 0x100 gives 0x1020 to 0x1110, which is 0xF0 usable bytes.
    start = reinterpret_cast<u8*>(roundUp(std::uintptr_t(base), 32));
    end = static_cast<u8*>(base) + size;
    current = start;
}

void LinearArena::init(void* base, u32 size)
{
    // A null raw marks the block as the caller's, so release has nothing of its own to free.
    raw = nullptr;
    setBlock(base, size);
}

void LinearArena::initOwned(u32 size)
{
    raw = memAllocZeroed(size);
    setBlock(raw, size);
}

void LinearArena::release()
{
    memFree(raw);
    clear();
}

void* LinearArena::alloc(u32 size)
{
    u8* block = current;
    // Rounding the next position keeps later blocks on 4-byte boundaries: 5 bytes taken at 0x1000
    // move current to 0x1008.
    u8* next = reinterpret_cast<u8*>((std::uintptr_t(current) + size + 3) & ~std::uintptr_t(3));
    if (next > end)
        fatalError("LinearArena::alloc - arena exhausted (%u bytes asked, %u left)", size,
                   u32(end > current ? end - current : 0));
    current = next;
    return block;
}

void LinearArena::clear()
{
    start = end = current = nullptr;
    raw = nullptr;
}

ScratchArea& ScratchArea::instance()
{
    static ScratchArea area;
    return area;
}

void ScratchArea::init(void* base, u32 size)
{
    start = reinterpret_cast<u8*>(roundUp(std::uintptr_t(base), 32));
    end = static_cast<u8*>(base) + size;
    top = nullptr;
}

namespace {

void* scratchBlock = nullptr; // the block initScratchArea gave the area

} // namespace

void initScratchArea()
{
    releaseScratchArea();
    scratchBlock = memAllocZeroed(kScratchAreaSize);
    ScratchArea::instance().init(scratchBlock, kScratchAreaSize);
}

void releaseScratchArea()
{
    // The area is emptied before the block goes, so it never points into freed memory. This also
    // makes the call harmless when no block was set, as initScratchArea relies on at start-up.
    ScratchArea::instance() = ScratchArea{};
    memFree(scratchBlock);
    scratchBlock = nullptr;
}

namespace {

// Asking for 40 bytes wants 64; with 48 left the grant is cut to 48. An empty area grants nothing.
u8* grantEnd(const ScratchArea& area, u8* base, u32 size)
{
    const std::uintptr_t want = roundUp(size, 32);
    const std::uintptr_t left = area.end > base ? std::uintptr_t(area.end - base) : 0;
    return base + (want < left ? want : left);
}

} // namespace

ScratchMark::ScratchMark(u32 size) : ScratchMark(ScratchArea::instance(), size) {}

ScratchMark::ScratchMark(ScratchArea& scratch, u32 size) : area(scratch), previous(scratch.top)
{
    area.top = this;
    // Starting at the outer mark's current is why only the innermost mark may be resized: an outer
    // one would grow into this block.
    base = previous ? previous->current : area.start;
    current = grantEnd(area, base, size);
}

ScratchMark::~ScratchMark()
{
    BH_ASSERT(area.top == this, "scratch marks must be released in reverse order");
    area.top = previous;
}

u32 ScratchMark::resize(u32 size)
{
    BH_ASSERT(area.top == this, "only the innermost scratch mark may grow");
    // Measured from base again, not from current, so size is the new total and the base does not
    // move.
    current = grantEnd(area, base, size);
    return granted();
}

namespace {

LinkNode linkNodes[kLinkNodePoolSize];
LinkNode freeLinkNodes;
bool linkPoolReady = false;

void ensureLinkPool()
{
    if (!linkPoolReady)
        resetLinkNodePool();
}

} // namespace

void linkListInit(LinkNode* head) { head->next = head->prev = head; }

void linkNodeUnlink(LinkNode* node)
{
    // Null links mean the node was never on a list. Afterwards it points to itself, so unlinking
    // it again changes nothing.
    if (node->next) {
        node->next->prev = node->prev;
        node->prev->next = node->next;
    }
    node->next = node->prev = node;
}

// The node's old links are overwritten, so it must be off any list first. On an empty list
// head->prev is the head itself, and the same four writes set both of its links.
void linkListAppend(LinkNode* head, LinkNode* node)
{
    node->prev = head->prev;
    node->next = head;
    head->prev->next = node;
    head->prev = node;
}

void resetLinkNodePool()
{
    // Before the first reset the nodes are on no list: their links are still null.
    if (linkPoolReady)
        for (LinkNode& node : linkNodes)
            linkNodeUnlink(&node);
    linkListInit(&freeLinkNodes);
    for (LinkNode& node : linkNodes)
        linkListAppend(&freeLinkNodes, &node);
    linkPoolReady = true;
}

LinkNode* takeLinkNode()
{
    ensureLinkPool();
    // Nodes are taken from and given back to the tail, so the last one returned is reused first.
    // Its key and refCount keep their old values.
    LinkNode* node = freeLinkNodes.prev;
    if (node == &freeLinkNodes)
        return nullptr;
    linkNodeUnlink(node);
    return node;
}

void giveLinkNode(LinkNode* node)
{
    ensureLinkPool();
    linkNodeUnlink(node);
    linkListAppend(&freeLinkNodes, node);
}

int freeLinkNodeCount()
{
    ensureLinkPool();
    int count = 0;
    for (LinkNode* node = freeLinkNodes.next; node != &freeLinkNodes; node = node->next)
        ++count;
    return count;
}
