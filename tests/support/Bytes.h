// Small checks on raw memory shared by the tests.
#pragma once

#include "core/Types.h"

// True when every one of the size bytes at block is zero.
inline bool allZero(const void* block, u32 size)
{
    const auto* bytes = static_cast<const u8*>(block);
    for (u32 i = 0; i < size; ++i)
        if (bytes[i])
            return false;
    return true;
}
