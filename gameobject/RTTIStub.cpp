/*
 * Keeps class records in two maps, by stripped name and by running id, which each record enters
 * from its own constructor.
 */
#include "gameobject/RTTIStub.h"

#include <cstring>
#include <map>
#include <string>

namespace fw {

namespace {

struct Registry {
    std::map<std::string, const RTTIStub*> byName;
    std::map<s32, const RTTIStub*> byId;
    s32 nextId = 1;
};

// Made on first use: records register from static initialisers in any order.
Registry& registry()
{
    static Registry instance;
    return instance;
}

const char* stripNamespace(const char* name)
{
    if (!name)
        return nullptr;
    // Cuts at the first "::": "zuvo::ZUvoGameObjectBehavior" becomes "ZUvoGameObjectBehavior", a
    // pointer into the caller's string, which must therefore outlive the record.
    const char* separator = std::strstr(name, "::");
    return separator ? separator + 2 : name;
}

} // namespace

RTTIStub::RTTIStub(const char* className, const char* parentName, u32 extraWord)
    : name(stripNamespace(className)), baseName(stripNamespace(parentName)), id(registry().nextId++),
      extraWord(extraWord)
{
    // A repeated name replaces the earlier record here, while both stay reachable by id.
    registry().byName[name] = this;
    registry().byId[id] = this;
}

const RTTIStub* RTTIStub::findByName(const char* name)
{
    auto found = registry().byName.find(name ? name : "");
    return found == registry().byName.end() ? nullptr : found->second;
}

const RTTIStub* RTTIStub::findById(s32 id)
{
    auto found = registry().byId.find(id);
    return found == registry().byId.end() ? nullptr : found->second;
}

} // namespace fw
