/*
 * Enters class records in a process-wide registry as they are constructed and finds them again by
 * name or id; parents are kept as names only.
 */
#include "core/RTTIStub.h"

#include <cstring>

namespace {

s32 nextClassId = 1;

const char* afterNamespace(const char* name)
{
    if (!name)
        return nullptr;
    const char* colons = std::strstr(name, "::");
    return colons ? colons + 2 : name;
}

} // namespace

namespace fw {

RTTI::RTTI(const char* className, const char* parentName, u32 extra)
    : name(afterNamespace(className)), baseName(afterNamespace(parentName)), id(nextClassId++),
      extraWord(extra)
{
    Registry& classes = registry();
    // A later record of the same name takes over this entry, while the earlier one stays reachable
    // by its id.
    classes.byName[name] = this;
    classes.byId[id] = this;
}

RTTI::Registry& RTTI::registry()
{
    static Registry classes;
    return classes;
}

RTTI* RTTI::findByName(const char* name)
{
    auto found = registry().byName.find(name ? name : "");
    return found == registry().byName.end() ? nullptr : found->second;
}

RTTI* RTTI::findById(s32 id)
{
    auto found = registry().byId.find(id);
    return found == registry().byId.end() ? nullptr : found->second;
}

} // namespace fw
