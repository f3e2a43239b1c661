/*
 * Collects written bytes in one contiguous block and copies blocks with or without byte reversal.
 * write asks grow for the shortfall, then stores whatever fits in the room that results. grow
 * moves the contents to a larger block from the allocator, which must outlive the buffer because
 * the destructor releases through it.
 */
#include "core/ByteBuffer.h"

#include "core/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

class HeapAllocator final : public ByteBufferAllocator {
public:
    void* allocate(u32 size) override { return memAlloc(size); }
    void release(void* storage) override { memFree(storage); }
};

constexpr u32 kMinimumCapacity = 16;

} // namespace

ByteBufferAllocator& heapByteBufferAllocator()
{
    // Being built on first use, the allocator is ready even for buffers constructed during static
    // initialization.
    static HeapAllocator allocator;
    return allocator;
}

ByteBuffer::ByteBuffer(ByteBufferAllocator& bufferAllocator) : allocator(&bufferAllocator) {}

ByteBuffer::~ByteBuffer()
{
    if (begin)
        allocator->release(begin);
}

u32 ByteBuffer::write(const void* data, u32 size)
{
    u32 room = u32(capacityEnd - writePos);
    if (size > room && overflow == 0)
        grow(size - room);
    // The room is measured again because grow may have failed and left the old block in place.
    room = u32(capacityEnd - writePos);
    u32 stored = size;
    if (size > room) {
        overflow += size - room;
        stored = room;
    }
    // Before the first growth writePos is null, so an empty copy is skipped.
    if (stored) {
        std::memcpy(writePos, data, stored);
        writePos += stored;
    }
    return size;
}

u8* ByteBuffer::grow(u32 extra)
{
    const u64 needed = u64(capacity()) + extra;
    u64 newCapacity = std::max(capacity(), kMinimumCapacity);
    while (newCapacity < needed)
        newCapacity *= 2;
    // Doubling past 32 bits would wrap to a block smaller than what is written.
    if (newCapacity > 0xFFFFFFFFu)
        return nullptr;
    u8* storage = static_cast<u8*>(allocator->allocate(u32(newCapacity)));
    if (!storage)
        return nullptr;
    // The count must be taken before the pointers move, and the old block released only after its
    // bytes are copied.
    const u32 written = size();
    if (written)
        std::memcpy(storage, begin, written);
    if (begin)
        allocator->release(begin);
    begin = storage;
    capacityEnd = storage + newCapacity;
    writePos = storage + written;
    return storage;
}

void copyByteSwapped(u32 size, u32 elementSize, const void* source, void* destination)
{
    const u8* from = static_cast<const u8*>(source);
    u8* to = static_cast<u8*>(destination);
    // This branch also keeps an element size of 0 away from the division below. It tolerates
    // overlapping blocks; the reversing loop does not, so elements cannot be swapped in place.
    if (elementSize < 2) {
        std::memmove(to, from, size);
        return;
    }
    const u32 elements = size / elementSize;
    for (u32 e = 0; e < elements; ++e, from += elementSize, to += elementSize)
        std::reverse_copy(from, from + elementSize, to);
}

void copyWordBlock(const void* source, u32 size, void* destination)
{
    const u8* from = static_cast<const u8*>(source);
    u8* to = static_cast<u8*>(destination);
    // When both sit at the same place within 16 bytes, a short head brings both to a 16-byte
    // boundary for the whole-chunk loop.
    if (((std::uintptr_t(from) ^ std::uintptr_t(to)) & 15) == 0) {
        // A destination address ending in 0xC gives a head of 4 bytes; a block shorter than the
        // head is copied whole here.
        const u32 head = std::min<u32>(u32(-std::uintptr_t(to) & 15), size);
        std::memcpy(to, from, head);
        from += head;
        to += head;
        size -= head;
    }
    for (; size >= 16; size -= 16, from += 16, to += 16)
        std::memcpy(to, from, 16);
    std::memcpy(to, from, size);
}
