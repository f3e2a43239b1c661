/*
 * Keeps owning raw pointers in one function-local vector that the list functions share. Only
 * destroyAll deletes objects; remove hands one back alive.
 */
#include "script/ScriptObjectList.h"

#include <algorithm>

namespace {

std::vector<ScriptObject*>& list()
{
    static std::vector<ScriptObject*> owned;
    return owned;
}

} // namespace

namespace scriptObjectList {

void add(ScriptObject* object)
{
    std::vector<ScriptObject*>& owned = list();
    if (object && std::find(owned.begin(), owned.end(), object) == owned.end())
        owned.push_back(object);
}

bool remove(ScriptObject* object)
{
    std::vector<ScriptObject*>& owned = list();
    const auto found = std::find(owned.begin(), owned.end(), object);
    if (!object || found == owned.end())
        return false;
    owned.erase(found);
    return true;
}

void destroyAll()
{
    std::vector<ScriptObject*>& owned = list();
    // Looks at the vector afresh on each turn, as a destructor may change it: with A and B listed,
    // B goes first, and a C added by B's destructor goes before A.
    while (!owned.empty()) {
        ScriptObject* last = owned.back();
        owned.pop_back(); // first: its destructor may remove itself or add another
        delete last;
    }
}

const std::vector<ScriptObject*>& objects()
{
    return list();
}

} // namespace scriptObjectList
