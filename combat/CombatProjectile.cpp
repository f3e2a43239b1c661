#include "combat/Combat.h"

// Placeholders of the projectile section; the character's launcher and hit callback replace them.
void Combat::launchProjectile(ProjectileLaunch&, fw::GameObjectBase*) {}
ProjectileLaunchRecord Combat::fillLaunchRecord(fw::GameObjectBase*)
{
    return {};
}
bool Combat::projectileHit(CombatTarget*, fw::GameObjectBase*)
{
    return false;
}
f32 Combat::flightTime(f32)
{
    return 0.0f;
}
Vec3 Combat::leadAimPoint(fw::GameObjectBase*, f32, f32)
{
    return {0.0f, 0.0f, 0.0f};
}
