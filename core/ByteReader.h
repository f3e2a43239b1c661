// The reading side of ByteBuffer: a current position and an end over a block of bytes that the
// reader does not own. Every read takes what is left when less than asked remains, so a reader
// never passes its end; callers compare the count with what they asked for.
#pragma once

#include "core/Types.h"

#include <cstring>

struct ByteReader {
    ByteReader() = default;
    ByteReader(const void* data, u32 size)
        : position(static_cast<const u8*>(data)), end(static_cast<const u8*>(data) + size)
    {}

    u32 remaining() const { return u32(end - position); }

    // Copies min(size, remaining) bytes and returns that count.
    u32 read(void* destination, u32 size)
    {
        const u32 count = size < remaining() ? size : remaining();
        if (count)
            std::memcpy(destination, position, count);
        position += count;
        return count;
    }

    // A little-endian 32-bit word; false (and value untouched) when fewer than 4 bytes remain.
    bool readU32(u32& value)
    {
        u8 bytes[4];
        if (read(bytes, 4) != 4)
            return false;
        value = u32(bytes[0]) | u32(bytes[1]) << 8 | u32(bytes[2]) << 16 | u32(bytes[3]) << 24;
        return true;
    }

    const u8* position = nullptr;
    const u8* end = nullptr;
};
