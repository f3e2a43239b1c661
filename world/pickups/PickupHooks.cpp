/*
 * Connects the combat code's two coin hooks to spawnPickupObject; each adapter only reorders the
 * arguments, and installPickupHooks must run before combat code throws a coin through them.
 */
#include "world/pickups/PickupHooks.h"

#include "combat/CombatWorld.h"
#include "combat/TriggerButtonHooks.h"
#include "world/pickups/GOBPickupCoin.h"

namespace {

// The combat code's pickup type is the coin's value (3 a coin, 10 a blue one).
fw::GameObjectBase* spawnCombatPickup(const Quat& orientation, const Vec3& velocity, const Vec3& position,
                                      zym::Cell* cell, s32 pickupType, const char* effectName)
{
    // A negative type becomes 0; cast directly, -1 would turn into a value of over four billion.
    const u32 value = pickupType > 0 ? u32(pickupType) : 0u;
    return spawnPickupObject(position, cell, value, effectName, velocity, orientation);
}

void spawnChestCoin(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
                    u32 coinValue, const char* effectName)
{
    spawnPickupObject(position, cell, coinValue, effectName, velocity, rotation);
}

} // namespace

void installPickupHooks()
{
    combatWorld::hooks().spawnPickup = spawnCombatPickup;
    triggerButtonHooks::hooks().spawnCoin = spawnChestCoin;
}
