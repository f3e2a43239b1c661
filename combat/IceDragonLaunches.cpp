// The launch records of the ice dragon's shots (falling ice, head shot, breath puff) and their
// hit callback.
#include "combat/IceDragonControl.h"

ProjectileLaunch IceDragonControl::makeFallingIceLaunch() const { return ProjectileLaunch(); }
ProjectileLaunch IceDragonControl::makeHeadShotLaunch(const IceDragonControl&) { return ProjectileLaunch(); }
ProjectileLaunch IceDragonControl::makeBreathLaunch(const IceDragonControl&) { return ProjectileLaunch(); }

bool projectileHitDragonScaled(fw::GameObjectBase*, CombatTarget*)
{
    return true;
}
