/*
 * Takes a hit on behalf of the object that embeds the target: deliverHit copies the sender's
 * record, then lets the virtual hooks absorb, block, refuse or take it.
 */
#include "combat/CombatTarget.h"

#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "gameobject/GameObject.h"

u32 nextHitId()
{
    return ++combatGlobals().hitSerialCounter;
}

void copyHitRecord(HitRecord& to, const HitRecord& from)
{
    to = from;
}

CombatTarget::CombatTarget()
{
    hitPoints = combatGlobals().tuning.baseHp;
    maxHitPoints = hitPoints;
}

void CombatTarget::attach(fw::GameObjectBase* object, const char* targetName, u32 targetTeam)
{
    owner.set(object);
    name = targetName ? targetName : "";
    team = targetTeam;
}

void CombatTarget::deliverHit(const HitRecord& record)
{
    current = record;
    // Measured before the hooks run, so it tells the state the blow found, whatever a hook then
    // does to the dizzy meter or the hit points.
    dizzyAtHit = isDizzy() ? 1 : 0;
    if (interceptHit(&current))
        return;
    if (tryBlock(&current))
        return;
    if (!onHit(&current))
        return;
    // Reached for accepted hits alone; an absorbed, blocked or refused hit leaves the timer
    // running, although current already holds its record.
    timeSinceHit = 0.0f;
    onHitApplied(&current);
    if (isDead())
        onDeath(&current);
}

CombatControl* CombatTarget::getCombatControl()
{
    fw::GameObjectBase* object = owner.target();
    if (!object)
        return nullptr;
    void* answer = nullptr;
    if (!object->queryInterface(kInterfaceCombatControl, answer) || !answer)
        return nullptr;
    // Interface 10 answers a control whose class record is "CombatControl".
    return static_cast<CombatControl*>(static_cast<ZUvoCritterControl*>(answer));
}

s32 CombatTarget::getCombatState()
{
    const CombatControl* control = getCombatControl();
    return control ? control->getEffectiveState() : s32(CS_NONE);
}

CombatTarget* combatTargetOf(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->getCombatTarget() : nullptr;
}
