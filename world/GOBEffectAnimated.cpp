/*
 * Plays a placed effect and turns touches reported through hitCharacter into unblockable hits.
 * Construction from a usable record runs init, which places the object, reads its properties,
 * starts the effect with effectSource as its source and joins the contact-damage group. update
 * grows sinceLastHit, the timer hitCharacter tests and resets. The destructor undoes these links
 * while the members behind them still exist.
 */
#include "world/GOBEffectAnimated.h"

#include "combat/ApplyAttack.h"
#include "combat/AttackerObject.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatState.h"
#include "combat/CombatTarget.h"
#include "combat/HitEffects.h"
#include "core/Memory.h"
#include "core/Truncate.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "scene/EffectHandle.h"
#include "scene/nodes/GameObjectNode.h"
#include "world/PlacedEffectSpawn.h"

#include <cmath>

void* GOBEffectAnimated::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBEffectAnimated::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* GOBEffectAnimated::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBEffectAnimated(ZUvoGameObjectInit(*record, nullptr));
}

GOBEffectAnimated::GOBEffectAnimated(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    const fw::GameObjectInitData& record = init.data;
    if (!record.definition && !record.objectTemplate)
        return;
    sourceNode.set(record.placingNode);
    sourceTemplate.set(record.objectTemplate);
    this->init(record.cell, record.position, record.orientation, 1.0f);
}

GOBEffectAnimated::~GOBEffectAnimated()
{
    // Done here rather than left to the base destructor, since effectSource is gone by the time
    // that runs.
    if (cutEffectOnRelease)
        startEffect(nullptr, nullptr);
    GameObjectManager::instance().removeFromGroup(kContactDamageGroup, this);
    sourceNode.reset();
    sourceTemplate.reset();
    // After message 16 the effect may outlive the object to play its ending, so it must not keep
    // pointing at this source.
    effectSource.handles.clear();
}

void GOBEffectAnimated::init(zym::Cell* cell, const Vec3& at, const Quat& turn, f32 size)
{
    setLocation(new ZUvoLocation(at, turn, cell));
    place(cell, at, turn, size);
    sinceLastHit = kSinceLastHitInit;
    // Read before startEffect, so writeEffectInputs has the value whenever the effect asks for it.
    stateInit = getPropFloat("stateInit", 0.0f);
    hitDamage = getPropFloat("hitDamage", 0.0f);
    startEffect(getPropString("effectName", nullptr), &effectSource);
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kContactDamageGroup, this);
}

bool GOBEffectAnimated::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceTransform)
        return GOBEffect::getInterface(interfaceId, out);
    out = static_cast<AimTarget*>(&transformProvider);
    return true;
}

bool GOBEffectAnimated::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceTransform)
        return GOBEffect::queryInterface(interfaceId, out);
    out = static_cast<AimTarget*>(&transformProvider);
    return true;
}

void GOBEffectAnimated::update(f32 dt)
{
    sinceLastHit += dt;
    GOBEffect::update(dt);
}

void* GOBEffectAnimated::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::EffectAnimated ? this : GOBEffect::asKind(kind);
}

void GOBEffectAnimated::setPlacement(const Vec3& to, const Quat& turn, zym::Cell* cellHint)
{
    // The base may change cellId, so the old value is kept to notice it. Only then does the
    // location need the new cell; the base has already told the effect.
    const u16 before = cellId;
    GOBEffect::setPlacement(to, turn, cellHint);
    // An unplaced object has no location to keep the cell in.
    if (cellId != before && location)
        zuvo::ZUvoGameObject::setCell(getCell());
}

const ObjectDefinitionNode* GOBEffectAnimated::getSourceNode() const
{
    // The node wins over the template. The result points into this object and at the node's or
    // template's data, so the next call overwrites it and it must not outlast either.
    if (const GameObjectNode* node = sourceNode.target()) {
        node->getWorldMatrix(sourceMatrix);
        sourceDefinition.attributeBlock = node->propertyBlock;
        sourceDefinition.attributeBlockSize = node->propertyBlockSize;
        sourceDefinition.name = node->getName();
    } else if (const GameObjTempl* templ = sourceTemplate.target()) {
        sourceMatrix = templ->placement;
        sourceDefinition.attributeBlock = nullptr;
        sourceDefinition.attributeBlockSize = 0;
        sourceDefinition.name = templ->name.c_str();
    } else {
        return nullptr;
    }
    sourceDefinition.worldMatrix = &sourceMatrix;
    return &sourceDefinition;
}

// The timer belongs to the object, not to the character: of two touching at the same moment, the
// first reported is hit and the second must wait.
void GOBEffectAnimated::hitCharacter(fw::GameObjectBase* character)
{
    // A damage that is not a number disables hitting, as 0 does.
    if (hitDamage == 0.0f || std::isnan(hitDamage) || sinceLastHit < kHitInterval || !character ||
        !Combat::findPlayerCombat())
        return;
    const s32 texgroup = 0;
    HitRecord record;
    record.attack = findAttackData("generic", "unblockable_hit", nullptr, texgroup);
    // 12.9 becomes 12; 0.5 passes the test for 0 above but becomes 0, and the hit still goes
    // ahead.
    record.damage = truncateToS32(hitDamage);
    record.attackLevel = 1;
    record.dizzy = 1.0f;
    record.target = combatTargetOf(character);
    const Vec3 from = combat::positionOf(character);
    Vec3 to;
    getPosition(to);
    const f32 dx = to.x - from.x;
    const f32 dy = to.y - from.y;
    // The facing points from the character to the effect in x and y: from (0, 0) to (3, 4) the
    // length is 5 and the facing (0.6, 0.8). With both at the same x and y it is left as the
    // record had it, avoiding a division by zero.
    const f32 length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        record.facing[0] = dx / length;
        record.facing[1] = dy / length;
    }
    record.ranged = 1;
    record.rangedKind = 1;
    CombatTarget* target = record.target;
    // An untargetable character is spared only during a backdash; in other states it is hit all
    // the same.
    if (target && (target->isTargetable() || target->getCombatState() != CS_BACKDASH)) {
        // Without an attacker the attack rules leave the record as it is; the hit is logged.
        applyAttack(combatGlobals().tuning, record, nullptr, *target, nullptr);
        target->deliverHit(record);
        playHitEffects(&record, target, nullptr, from);
    }
    sinceLastHit = 0.0f;
}

void GOBEffectAnimated::writeEffectInputs(std::vector<f32>& values)
{
    // Slots after the first are left as they came.
    if (!values.empty())
        values[0] = stateInit;
}
