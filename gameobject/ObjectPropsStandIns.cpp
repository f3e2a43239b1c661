/*
 * Keeps a set's values in three maps, one per value type, so one name can hold a text, a number
 * and a boolean at once. Reads walk from the set through its parents, while writes touch the set
 * alone and are refused once noTable is false. The named list holds plain pointers and owns none
 * of the sets.
 */
#include "gameobject/ObjectPropsStandIns.h"

namespace {

std::map<std::string, ObjectPropsStandIn*>& namedSets()
{
    static std::map<std::string, ObjectPropsStandIn*> sets;
    return sets;
}

// The value of the name in the set or its parents; null when none has it.
template <typename Map>
const typename Map::mapped_type* lookUp(const ObjectPropsStandIn* set, Map ObjectPropsStandIn::*values,
                                        const char* name)
{
    // The nearest set wins, so a child's value hides its parent's; the walk ends only at a null
    // parent, so the chain must not loop.
    for (; set; set = set->parent) {
        const auto found = (set->*values).find(name);
        if (found != (set->*values).end())
            return &found->second;
    }
    return nullptr;
}

} // namespace

void ObjectPropsStandIn::initFromTable(const LuaRef* table, ObjectPropsStandIn* parentSet, bool, bool)
{
    noTable = table == nullptr;
    parent = parentSet;
    strings.clear();
    floats.clear();
    bools.clear();
}

ObjectPropsStandIn* ObjectPropsStandIn::copy(const ObjectPropsStandIn& source, ObjectPropsStandIn* parentSet)
{
    auto* set = new ObjectPropsStandIn(source);
    set->parent = parentSet;
    return set;
}

ObjectPropsStandIn* ObjectPropsStandIn::findGoProps(const char* name)
{
    const auto found = namedSets().find(name ? name : "");
    return found == namedSets().end() ? nullptr : found->second;
}

// Fill the set before this call, because clearing noTable makes the setters refuse. A second set
// under the same name replaces the first.
void ObjectPropsStandIn::addNamed(const char* name, ObjectPropsStandIn* set)
{
    set->noTable = false;
    namedSets()[name] = set;
}

void ObjectPropsStandIn::clearNamed()
{
    namedSets().clear();
}

// The text handed out belongs to the map entry and lasts only until that value is set again or its
// set is cleared or destroyed.
bool ObjectPropsStandIn::getString(const char* name, const char*& out, const char* defaultValue) const
{
    const std::string* value = lookUp(this, &ObjectPropsStandIn::strings, name);
    out = value ? value->c_str() : defaultValue;
    return value != nullptr;
}

bool ObjectPropsStandIn::getFloat(const char* name, f32& out, f32 defaultValue) const
{
    const f32* value = lookUp(this, &ObjectPropsStandIn::floats, name);
    out = value ? *value : defaultValue;
    return value != nullptr;
}

bool ObjectPropsStandIn::getBool(const char* name, bool& out, bool defaultValue) const
{
    const bool* value = lookUp(this, &ObjectPropsStandIn::bools, name);
    out = value ? *value : defaultValue;
    return value != nullptr;
}

bool ObjectPropsStandIn::setString(const char* name, const char* text, int length)
{
    if (!noTable)
        return false;
    // The length decides how much is taken: "door" with length 2 stores "do", and null text or a
    // length of zero or less stores the empty text.
    strings[name] = std::string(text ? text : "", text && length > 0 ? std::size_t(length) : 0);
    return true;
}

bool ObjectPropsStandIn::setFloat(const char* name, f32 value)
{
    if (!noTable)
        return false;
    floats[name] = value;
    return true;
}

bool ObjectPropsStandIn::setBool(const char* name, bool value)
{
    if (!noTable)
        return false;
    bools[name] = value;
    return true;
}
