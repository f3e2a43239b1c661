// STAND-IN for the property sets of the game-object framework, until placed objects are switched
// to them: a set of named booleans, numbers and texts with a parent that lookups fall back to, a
// flag telling whether it was built from a script table, and the process-wide list of named sets.
// It carries only the operations placed objects use. ZUvoGameObjectGenProps (gameobject/Props.h)
// replaces this header: ObjectProps becomes that class, and each call here has its namesake there.
#pragma once

#include "core/Types.h"

#include <map>
#include <string>

class LuaRef;

class ObjectPropsStandIn {
public:
    // A set without table (null) and the parent given; the list and marker flags are not used.
    void initFromTable(const LuaRef* table, ObjectPropsStandIn* parent, bool registerInList, bool markerSet);
    // A new set with the source's values, names and flag, and the parent given.
    static ObjectPropsStandIn* copy(const ObjectPropsStandIn& source, ObjectPropsStandIn* parent);
    // The named set of exactly that name; null when none.
    static ObjectPropsStandIn* findGoProps(const char* name);
    // Enters a set built from a table under its name, as the level scripts' named sets are.
    static void addNamed(const char* name, ObjectPropsStandIn* set);
    static void clearNamed();

    // The value of the set or of the first parent that has one; the default and false otherwise.
    bool getString(const char* name, const char*& out, const char* defaultValue) const;
    bool getFloat(const char* name, f32& out, f32 defaultValue) const;
    bool getBool(const char* name, bool& out, bool defaultValue) const;
    // In this set only; false for a set built from a table, whose values cannot change in place.
    bool setString(const char* name, const char* text, int length);
    bool setFloat(const char* name, f32 value);
    bool setBool(const char* name, bool value);

    bool noTable = true;
    ObjectPropsStandIn* parent = nullptr; // not owned
    std::map<std::string, std::string> strings;
    std::map<std::string, f32> floats;
    std::map<std::string, bool> bools;
};

using ObjectProps = ObjectPropsStandIn;
