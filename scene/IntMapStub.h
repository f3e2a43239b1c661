// STAND-IN for the scene's ordered map of 32-bit keys to 32-bit values (IntMap), until the scene
// object categories land: the one operation node graphs use on their material substitution map.
// The scene's IntMap replaces this header; its users then name IntMap.
#pragma once

#include "core/Types.h"

#include <map>

class IntMapStub {
public:
    // The value stored for key, or key itself when there is none.
    u32 lookupOrKey(u32 key) const
    {
        auto found = entries.find(key);
        return found == entries.end() ? key : found->second;
    }

    std::map<u32, u32> entries;
};
