// The growable byte sink of the binary writers (event messages, object-set streams, scene and
// physics data). It grows by doubling through a pluggable allocator; when growth fails it keeps
// counting what it could not store, so a writer checks `overflow` once at the end. Also the two
// block copies of those writers: byte-order reversal per element and word blocks.
#pragma once

#include "core/Types.h"

class ByteBufferAllocator {
public:
    virtual ~ByteBufferAllocator() = default;
    virtual void* allocate(u32 size) = 0; // null on failure
    virtual void release(void* storage) = 0;
};

// The process heap, answering null rather than ending the program when it is exhausted.
ByteBufferAllocator& heapByteBufferAllocator();

class ByteBuffer {
public:
    explicit ByteBuffer(ByteBufferAllocator& allocator = heapByteBufferAllocator());
    virtual ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Appends what fits and adds the rest to overflow; returns size, even when fewer bytes were
    // stored. After the first overflow the buffer never tries to grow again.
    u32 write(const void* data, u32 size);

    // Makes room for extra more bytes: the larger of the capacity and 16, doubled until it holds
    // capacity + extra, keeping what was written. Returns the new storage; null when the
    // allocator fails or the size would pass 32 bits, and then nothing changes.
    virtual u8* grow(u32 extra);

    u32 size() const { return u32(writePos - begin); }
    u32 capacity() const { return u32(capacityEnd - begin); }

    u8* begin = nullptr;            // null until the first growth
    u8* capacityEnd = nullptr;      // one past the last usable byte
    u8* writePos = nullptr;         // one past the last written byte
    u32 overflow = 0;               // bytes asked for but not stored
    ByteBufferAllocator* allocator; // not owned
};

// Copies size / elementSize elements, reversing the bytes inside each; an element size below 2
// copies size bytes unchanged. Bytes past the last whole element are not copied.
void copyByteSwapped(u32 size, u32 elementSize, const void* source, void* destination);

// Copies a block whose size is a multiple of 4 bytes; the blocks must not overlap.
void copyWordBlock(const void* source, u32 size, void* destination);
