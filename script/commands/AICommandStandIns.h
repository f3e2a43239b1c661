// STAND-IN until the world objects exist: the breakable prop's view (`GOBSmashable`). No game
// object has a view here unless a test gives it one, so in the game every object answers none.
// The breakable prop replaces this pair.
#pragma once

#include "core/Types.h"

namespace fw {
class GameObjectBase;
}

namespace aiStandIns {

// One object's view as a breakable prop.
struct CombatStandIn {
    s32 objectId = -1; // the object's, by id: a later object at the same address is another
};

// The view of an object; null when it has none (every object in the game, for now).
CombatStandIn* breakablePropOf(const fw::GameObjectBase* object);

// Tests give an object its view; the record lives until clear().
CombatStandIn& addBreakableProp(fw::GameObjectBase* object);
void clear(); // forgets every view

} // namespace aiStandIns
