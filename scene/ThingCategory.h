// Scene-object categories: the bits of a scene object's category mask (the player, cameras, plain
// things, obstacles), turned from the space-separated words of node graphs and level data into
// masks; and the integer substitution map the node types look items up in.
#pragma once

#include "core/Types.h"

#include <map>

constexpr u32 kCategoryPlayer = 0x1000000;
constexpr u32 kCategoryCamera = 0x2000000;
constexpr u32 kCategoryThing = 0x4000000;
constexpr u32 kCategoryObstacle = 0x20000000;
constexpr u32 kCategoryAll = 0x7fffffff;
// Never a category: set by the parser for a word that names none.
constexpr u32 kCategoryUnknown = 0x80000000;

namespace ThingCategory {

// Enters the six names ("player", "camera", "thing", "obstacle", "none", "all"); a name already
// present gets its mask again.
void registerNames();
// Adds or overwrites one name (exact, case-sensitive).
void registerName(const char* name, u32 mask);
// The OR of the masks of the space-separated words; an unknown word adds kCategoryUnknown. Null
// or empty text gives 0; words are cut at 259 characters before the lookup.
u32 parseMask(const char* text);

} // namespace ThingCategory

// An ordered map from 32-bit keys to 32-bit values.
struct IntMap {
    // The value stored for the key, or the key itself when there is none.
    static u32 lookupOrKey(const IntMap& map, u32 key);

    std::map<u32, u32> values;
};
