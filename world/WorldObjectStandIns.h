// STAND-INS for the world objects the combat code reaches through combat/CombatWorld.h, until the
// world objects themselves exist: the thrown prop (a record of the request; it makes no object),
// the carried props (no object is one; script, drop, placement and impulse requests recorded; none
// has a body or is a throw target). The physics requests are recorded too, and reach the effect
// bodies of effect objects (world/EffectPhysics.h).
// installWorldObjectStandIns hands them to the combat code; the game's start-up calls it.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObject.h"
#include "gameobject/ZUvoGameObject.h"

#include <string>
#include <vector>

namespace zym {
class Cell;
}

namespace worldStub {

// What the combat code asked of the throws and props, in order.
struct WorldRequest {
    std::string kind; // "throw", "prop script", "prop drop", "physics in",
                      // "physics out", "prop place" or "prop impulse"
    std::string name;
    s32 ownerId = -1;
};
std::vector<WorldRequest>& requests(); // tests empty it

} // namespace worldStub

// Hands the stand-ins to combat/CombatWorld.h's hooks.
void installWorldObjectStandIns();
