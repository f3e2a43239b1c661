/*
 * Turns pairs of names and texts into a property table and initialises a new property set from it.
 */
#include "tests/support/PropSets.h"

#include <cstdlib>

std::unique_ptr<ZUvoGameObjectGenProps> makePropSet(const char* name, const char* goParent,
                                                    std::initializer_list<PropText> values, bool registerSet)
{
    PropTable table;
    table.name = name;
    table.goParent = goParent;
    for (const PropText& value : values) {
        char* end = nullptr;
        const f32 number = std::strtof(value.second, &end);
        // A number only if strtof used the whole text: "1.5" becomes a float, while "1.5x" and an
        // empty text stay strings.
        if (*value.second && end && *end == '\0')
            table.entries.push_back({value.first, kPropFloat, false, number, nullptr});
        else
            table.entries.push_back({value.first, kPropString, false, 0.0f, value.second});
    }
    auto set = std::make_unique<ZUvoGameObjectGenProps>();
    set->initFromEntries(&table, nullptr, registerSet, false);
    return set;
}
