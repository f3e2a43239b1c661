#include "world/WorldObjectStandIns.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "combat/TriggerButtonHooks.h"
#include "gameobject/GameObjectManager.h"
#include "world/EffectPhysics.h"
#include "world/GOBEffect.h"

#include <cmath>
#include <cstring>

namespace worldStub {

std::vector<WorldRequest>& requests()
{
    static std::vector<WorldRequest> list;
    return list;
}

} // namespace worldStub

namespace {

void throwCarriedProp(fw::GameObjectBase* carried)
{
    worldStub::requests().push_back({"throw", "", fw::GameObjectBase::idOf(carried)});
}

// Recorded (with the effect name); no pickup object is made.
fw::GameObjectBase* spawnPickup(const Quat& orientation, const Vec3& velocity, const Vec3& position,
                                zym::Cell* cell, s32 pickupType, const char* effectName)
{
    (void)orientation;
    (void)velocity;
    (void)position;
    (void)cell;
    (void)pickupType;
    worldStub::requests().push_back({"pickup", effectName ? effectName : "", -1});
    return nullptr;
}

// No stand-in object is a carriable prop; prop requests are recorded.
bool isCarriableProp(fw::GameObjectBase* object)
{
    (void)object;
    return false;
}

void runPropPickupScript(fw::GameObjectBase* prop)
{
    worldStub::requests().push_back({"prop script", "", fw::GameObjectBase::idOf(prop)});
}

void dropProp(fw::GameObjectBase* prop)
{
    worldStub::requests().push_back({"prop drop", "", fw::GameObjectBase::idOf(prop)});
}

// An effect object's effect bodies go in or out of the world; every request is recorded.
void setObjectPhysicsInWorld(fw::GameObjectBase* object, bool inWorld, bool activate)
{
    if (GOBEffect* effect = GOBEffect::of(object))
        setObjectPhysicsInWorld(effect->effectInstance(), inWorld, activate);
    worldStub::requests().push_back(
        {inWorld ? "physics in" : "physics out", "", fw::GameObjectBase::idOf(object)});
}

// A thrown prop's placement and impulses are recorded; no stand-in prop has a body, and no object
// answers the throw-target query.
void setPropTransform(fw::GameObjectBase* prop, const Vec3& position, const Quat& orientation)
{
    (void)position;
    (void)orientation;
    worldStub::requests().push_back({"prop place", "", fw::GameObjectBase::idOf(prop)});
}

void applyPropImpulse(fw::GameObjectBase* prop, const Vec3& impulse, const Vec3& offset)
{
    (void)impulse;
    (void)offset;
    worldStub::requests().push_back({"prop impulse", "", fw::GameObjectBase::idOf(prop)});
}

bool propFirstBodyMass(fw::GameObjectBase* prop, f32& mass)
{
    (void)prop;
    (void)mass;
    return false;
}

bool isThrowTarget(fw::GameObjectBase* object)
{
    (void)object;
    return false;
}

} // namespace

void installCoinSpawnStandIn();

void installWorldObjectStandIns()
{
    installCoinSpawnStandIn();
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.throwCarriedProp = throwCarriedProp;
    hooks.spawnPickup = spawnPickup;
    hooks.isCarriableProp = isCarriableProp;
    hooks.runPropPickupScript = runPropPickupScript;
    hooks.dropProp = dropProp;
    hooks.setObjectPhysicsInWorld = setObjectPhysicsInWorld;
    hooks.setPropTransform = setPropTransform;
    hooks.applyPropImpulse = applyPropImpulse;
    hooks.propFirstBodyMass = propFirstBodyMass;
    hooks.isThrowTarget = isThrowTarget;
}

// The coin pickups.

namespace pickupSpawnStub {
void spawnPickupObject(const Vec3& position, const Quat& rotation, const Vec3& velocity, zym::Cell* cell,
                       u32 coinValue, const char* effectName)
{
    spawned().push_back({position, rotation, velocity, cell, coinValue, effectName ? effectName : ""});
}
std::vector<PickupSpawnStub>& spawned()
{
    static std::vector<PickupSpawnStub> list;
    return list;
}
} // namespace pickupSpawnStub

void installCoinSpawnStandIn()
{
    triggerButtonHooks::hooks().spawnCoin = pickupSpawnStub::spawnPickupObject;
}

// ---- the fairy-dust pickups ----

namespace fairyDustStub {
std::vector<FairyDustSpawnStub>& spawned()
{
    static std::vector<FairyDustSpawnStub> spawns;
    return spawns;
}

f32* soundCooldowns()
{
    static f32 timers[2] = {0.0f, 0.0f};
    return timers;
}

void resetSoundCooldowns()
{
    soundCooldowns()[0] = 0.0f;
    soundCooldowns()[1] = 0.0f;
}

std::vector<Vec3>& outSounds()
{
    static std::vector<Vec3> sounds;
    return sounds;
}

void spawn(const Vec3& position, const Quat& rotation, zym::Cell* cell, f32 amount, f32 delay)
{
    spawned().push_back({position, rotation, cell, amount, delay});
}

void spawnSpill(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 count, f32 spread,
                bool critical)
{
    for (s32 i = 0; i < count; ++i)
        spawned().push_back({position, rotation, cell, 1.0f, 0.0f, spread, critical});
}

void playOut(const Vec3& position)
{
    outSounds().push_back(position);
}
} // namespace fairyDustStub
