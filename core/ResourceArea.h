// The bounds of one resource's bytes while a load check walks it: every reach into the data goes
// through here, computed on integers, since a damaged offset may point anywhere.
#pragma once

#include "core/Types.h"

#include <cstdint>
#include <cstring>

struct ResourceArea {
    const u8* begin;
    const u8* end;

    ResourceArea(const void* data, u32 size)
        : begin(static_cast<const u8*>(data)), end(static_cast<const u8*>(data) + size)
    {}

    bool holds(const void* p, u64 bytes) const
    {
        const auto* at = static_cast<const u8*>(p);
        return at >= begin && at <= end && u64(end - at) >= bytes;
    }
    // Whether count records of size bytes starting at p lie inside, aligned to alignment from
    // the start of the data; a count of 0 holds wherever p points.
    bool holdsArray(const void* p, s64 count, u32 size, u32 alignment) const
    {
        if (count == 0)
            return true;
        return count > 0 && holds(p, u64(count) * size) &&
               u64(static_cast<const u8*>(p) - begin) % alignment == 0;
    }
    // A NUL-terminated string that starts and ends inside.
    bool holdsString(const void* p) const
    {
        if (!holds(p, 1))
            return false;
        const auto* at = static_cast<const u8*>(p);
        return std::memchr(at, 0, size_t(end - at)) != nullptr;
    }

    // A self-relative name that names something (not none), inside and terminated.
    bool holdsName(const RelPtr<const char>& field) const
    {
        return !field.isNone() && holdsString(target(field));
    }

    // The target of a self-relative field, whatever its value.
    template <typename T> static const T* target(const RelPtr<T>& field)
    {
        return reinterpret_cast<const T*>(reinterpret_cast<std::uintptr_t>(&field) +
                                          std::intptr_t(field.offset));
    }
};
