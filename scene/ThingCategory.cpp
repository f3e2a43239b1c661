/*
 * Turns space-separated category words into a bit mask through a process-wide name table. The
 * table starts empty, so registerNames or registerName must run before parseMask; until then each
 * word parses as unknown. Only the space character separates words, so a tab becomes part of a
 * word.
 */
#include "scene/ThingCategory.h"

#include "core/Hash.h"
#include "core/String.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

struct NameHash {
    std::size_t operator()(const std::string& name) const
    {
        return lookup2Hash(name.data(), u32(name.size()), 0);
    }
};

using CategoryMap = std::unordered_map<std::string, u32, NameHash>;

// Made on first use, so that start-up code in any file may register.
CategoryMap& categoryMap()
{
    static CategoryMap map;
    return map;
}

struct CategoryName {
    const char* name;
    u32 mask;
};

const CategoryName kCategoryNames[] = {
    {"player", kCategoryPlayer},
    {"camera", kCategoryCamera},
    {"thing", kCategoryThing},
    {"obstacle", kCategoryObstacle},
    {"none", 0},
    {"all", kCategoryAll},
};

constexpr int kWordCapacity = 260;

} // namespace

void ThingCategory::registerName(const char* name, u32 mask)
{
    categoryMap()[name] = mask;
}

void ThingCategory::registerNames()
{
    for (const CategoryName& entry : kCategoryNames)
        registerName(entry.name, entry.mask);
}

u32 ThingCategory::parseMask(const char* text)
{
    u32 mask = 0;
    if (!text)
        return mask;
    const CategoryMap& map = categoryMap();
    const char* p = text;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return mask;
        const char* wordEnd = std::strchr(p, ' ');
        if (!wordEnd)
            wordEnd = p + std::strlen(p);
        char word[kWordCapacity];
        const std::size_t length = std::size_t(wordEnd - p);
        // One byte is kept for the terminator. Only the copy is cut: p still moves to the real
        // word end, so the tail is not parsed as another word.
        const std::size_t kept = length < kWordCapacity - 1 ? length : kWordCapacity - 1;
        std::memcpy(word, p, kept);
        word[kept] = '\0';
        auto found = map.find(word);
        // "player obstacle" gives 0x1000000 | 0x20000000 = 0x21000000. An unknown word sets the
        // top bit but keeps the bits of the words around it.
        mask |= found != map.end() ? found->second : kCategoryUnknown;
        p = wordEnd;
    }
}

u32 IntMap::lookupOrKey(const IntMap& map, u32 key)
{
    auto found = map.values.find(key);
    return found != map.values.end() ? found->second : key;
}
