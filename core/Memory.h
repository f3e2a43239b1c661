// All general memory comes from the process heap through these wrappers; most are zero-filled,
// and the checked ones end the program when the heap is exhausted. On top sit a bump arena for
// records that live for the whole run, the process-wide scratch stack, and a pool of list nodes.
#pragma once

#include "core/Types.h"

// Heap wrappers. Sizes are 32-bit byte counts.
void* memAllocZeroed(u32 size);                               // failure: fatal
void* memAllocZeroedAt(u32 size, const char* file, int line); // failure: fatal, naming the caller
void* memAllocZeroedNoCheck(u32 size);                        // failure: null
void* memAlloc(u32 size);                                     // contents undefined; failure: null
void* memRealloc(void* block, u32 size);                      // size 0 frees; failure: null, block kept
void memFree(void* block);                                    // null is ignored
u32 memSize(const void* block);                               // all ones for null
// Zero-filled, aligned to alignment (a power of two); the raw heap block is kept in the pointer-sized
// word below the block. Release with memFreeAligned only. Failure: fatal.
void* memAllocAligned(u32 alignment, u32 size);
void memFreeAligned(void* block);

// Memory figures for the debug pages, in bytes, capped at 32 bits.
u32 availableVirtualMemory();
u32 totalVirtualMemory();
u32 usedVirtualMemory();

// A bump allocator over one block; allocations are dropped all at once.
class LinearArena {
public:
    void init(void* base, u32 size);
    void initOwned(u32 size); // a zero-filled heap block of its own
    void release();           // frees an owned block and drops every allocation
    void* alloc(u32 size);    // 4-byte steps; running past the end is fatal
    void reset() { current = start; }
    void clear();

    u8* start = nullptr;   // base rounded up to 32
    u8* end = nullptr;     // end of the usable block
    u8* current = nullptr; // next free byte
    void* raw = nullptr;   // the heap block when owned

private:
    void setBlock(void* base, u32 size);
};

class ScratchMark;

// The process-wide scratch stack: short-lived memory granted in 32-byte steps, cut at the end of
// the area rather than failed, released in strict reverse order. Main thread only.
class ScratchArea {
public:
    static ScratchArea& instance();

    void init(void* base, u32 size);

    u8* start = nullptr;
    u8* end = nullptr;
    ScratchMark* top = nullptr; // innermost live mark; null between frames
};

constexpr u32 kScratchAreaSize = 0x20000;
// Gives the process-wide area a zero-filled heap block of its own; the application calls it at
// start-up. A second call frees the first block.
void initScratchArea();
// Frees that block and leaves the area empty (shut-down); no mark may be live.
void releaseScratchArea();

// Working memory base .. current from the scratch stack, for as long as the mark lives. The grant
// may be smaller than asked when the area is nearly full: compare before use.
class ScratchMark {
public:
    explicit ScratchMark(u32 size);
    ScratchMark(ScratchArea& area, u32 size);
    ~ScratchMark();
    ScratchMark(const ScratchMark&) = delete;
    ScratchMark& operator=(const ScratchMark&) = delete;

    u32 resize(u32 size); // innermost mark only; returns the new grant
    u32 granted() const { return u32(current - base); }

    ScratchArea& area;
    ScratchMark* previous;
    u8* base;
    u8* current;
};

// A growable array of T inside a scratch mark's block.
template <typename T> class ScratchArray {
public:
    explicit ScratchArray(u32 capacityHint = 0) : mark(capacityHint * u32(sizeof(T))) {}

    // Grows or shrinks to count elements (limited to what the area can give); new ones get fill.
    void resize(u32 newCount, const T& fill)
    {
        mark.resize(newCount * u32(sizeof(T)));
        const u32 capacity = mark.granted() / u32(sizeof(T));
        for (u32 i = count; i < newCount && i < capacity; ++i)
            data()[i] = fill;
        count = newCount < capacity ? newCount : capacity;
    }

    // Appends one element; false, storing nothing, when the area has no room left for it.
    bool push(const T& value)
    {
        const u32 before = count;
        resize(count + 1, value);
        return count > before;
    }
    void clear() { count = 0; }

    T* data() { return reinterpret_cast<T*>(mark.base); }
    T& operator[](u32 index) { return data()[index]; }
    u32 size() const { return count; }
    u32 capacity() const { return mark.granted() / u32(sizeof(T)); }

private:
    ScratchMark mark;
    u32 count = 0;
};

// Pool nodes: on the pool's free list or on one user's circular list, never on none.
struct LinkNode {
    LinkNode* next;
    LinkNode* prev;
    u32 key;
    u32 refCount;
};

constexpr int kLinkNodePoolSize = 1024;

// Unlinks every node, in address order, and appends it to the free list.
void resetLinkNodePool();
// A node from the free list's tail, unlinked; null when the pool is empty.
LinkNode* takeLinkNode();
// Back to the tail of the free list, from whatever list held it.
void giveLinkNode(LinkNode* node);
int freeLinkNodeCount();

// Circular list operations on a sentinel node.
void linkListInit(LinkNode* head);
void linkListAppend(LinkNode* head, LinkNode* node);
void linkNodeUnlink(LinkNode* node);
