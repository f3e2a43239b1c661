// Property sets for tests, built as a script table would build them: a name, a "goParent" and
// text values (a numeric text becomes a number, as in a table).
#pragma once

#include "gameobject/Props.h"

#include <initializer_list>
#include <memory>
#include <utility>

using PropText = std::pair<const char*, const char*>; // name, text value

// registerSet lists the set for findGoProps; the caller clears the lists before the set dies.
std::unique_ptr<ZUvoGameObjectGenProps> makePropSet(const char* name, const char* goParent,
                                                    std::initializer_list<PropText> values,
                                                    bool registerSet = false);
