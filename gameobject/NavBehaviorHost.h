// The navigation behaviours 45, 46 and 47 belong to the AI, above the game objects: ComplexObject
// makes them through these makers, which the game's start-up installs. Unset, none is made.
#pragma once

class BehaviorBase;
class BehaviorCommand;
class ComplexObject;

namespace navBehaviorHost {

// Each makes a new behaviour from the command for the object, owned by the object's behaviours.
using MakeFn = BehaviorBase* (*)(BehaviorCommand& command, ComplexObject& owner);

struct Makers {
    MakeFn navToTarget = nullptr;        // 45 without a navigation mesh
    MakeFn navToTargetNavMesh = nullptr; // 45 over the level's navigation mesh
    MakeFn navToPoint = nullptr;         // 46
    MakeFn moveToPoint = nullptr;        // 47
};

void setMakers(const Makers& makers);
const Makers& makers();

} // namespace navBehaviorHost
