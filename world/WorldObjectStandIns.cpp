#include "world/WorldObjectStandIns.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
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


void installWorldObjectStandIns()
{
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.throwCarriedProp = throwCarriedProp;
    hooks.isCarriableProp = isCarriableProp;
    hooks.runPropPickupScript = runPropPickupScript;
    hooks.dropProp = dropProp;
    hooks.setObjectPhysicsInWorld = setObjectPhysicsInWorld;
    hooks.setPropTransform = setPropTransform;
    hooks.applyPropImpulse = applyPropImpulse;
    hooks.propFirstBodyMass = propFirstBodyMass;
    hooks.isThrowTarget = isThrowTarget;
}
