#include "gameobject/LevelObjectStub.h"

namespace {

std::map<std::string, PropertySetStub>& propertySets()
{
    static std::map<std::string, PropertySetStub> sets;
    return sets;
}

GameObjectFactoryStub::CreateHook createHook = nullptr;

// Deeper chains than this are taken as a loop of sets deriving from each other.
constexpr int kMaxParentDepth = 32;

} // namespace

void PropsStub::addSet(const PropertySetStub& set)
{
    propertySets()[set.name] = set;
}

void PropsStub::clearSets()
{
    propertySets().clear();
}

const PropertySetStub* PropsStub::findSet(const char* name)
{
    auto found = propertySets().find(name ? name : "");
    return found == propertySets().end() ? nullptr : &found->second;
}

bool PropsStub::getString(const PropertySetStub* set, const char* name, std::string& out)
{
    for (int depth = 0; set && depth < kMaxParentDepth; ++depth) {
        auto found = set->strings.find(name);
        if (found != set->strings.end()) {
            out = found->second;
            return true;
        }
        auto parent = set->strings.find("goParent");
        set = parent == set->strings.end() ? nullptr : findSet(parent->second.c_str());
    }
    return false;
}

void GameObjectFactoryStub::setCreateHook(CreateHook hook)
{
    createHook = hook;
}

GameObjectFactoryStub::CreateHook GameObjectFactoryStub::getCreateHook()
{
    return createHook;
}

GameObjectStub* GameObjectFactoryStub::createWithAttributes(const GameObjectInitData& data)
{
    return createHook ? createHook(data) : nullptr;
}
