/*
 * Runs a growing sphere that strikes the combat targets it touches and then removes itself. spawn
 * fills in the fields and draws one hit id for the whole wave; each update then advances the age,
 * sets the radius from the effect or the duration, strikes, and tests whether the wave is over.
 * finish switches to a short fade during which nothing is struck, and destroy hands the object to
 * the manager. Since the strikes share one hit id, a target's current hit tells strikeTargets
 * whether the wave has already reached it.
 */
#include "world/projectiles/ProjectileWave.h"

#include "body/Critter.h"
#include "combat/ApplyAttack.h"
#include "combat/AttackerObject.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "physics/OverlapVolume.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : GOBEffect::kNoCell;
}

} // namespace

fw::GameObjectBase* ProjectileWave::create(const fw::GameObjectInitData* record)
{
    (void)record;
    return new ProjectileWave;
}

ProjectileWave::ProjectileWave() : overlaps(createBodyList()) {}

ProjectileWave::~ProjectileWave()
{
    releaseBodyList(overlaps);
    owner.reset();
}

ProjectileWave* ProjectileWave::spawn(fw::GameObjectBase* ownerObject, const char* effectName, const Vec3& at,
                                      zym::Cell* cell, f32 waveDuration, f32 largest,
                                      const CombatAttackData* attack)
{
    if (!collisionOwnerOf(ownerObject))
        return nullptr;
    fw::GameObjectInitData record;
    record.typeId = kTypeId;
    record.position = at;
    record.cell = cell;
    ProjectileWave* wave =
        of(GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    if (!wave)
        return nullptr;

    wave->cellId = cellIdOf(ownerObject->getCell());
    wave->scale = 1.0f;
    wave->setPlacement(at, kQuatIdentity, cell);
    // effectActive also picks the source of the radius in update: the effect's output when set,
    // even growth when not.
    if (effectName && *effectName) {
        wave->effectActive = true;
        wave->startEffect(effectName, &wave->parameters);
    } else {
        wave->effectActive = false;
    }
    wave->owner.set(ownerObject);
    wave->age = 0.0f;
    wave->duration = waveDuration;
    wave->maxRadius = largest;
    wave->radius = kStartRadius;
    wave->hitId = nextHitId();
    wave->attackData = attack;
    return wave;
}

ProjectileWave* ProjectileWave::of(fw::GameObjectBase* object)
{
    return object && std::strcmp(object->getTypeName(), "ProjectileWave") == 0
               ? static_cast<ProjectileWave*>(object)
               : nullptr;
}

void ProjectileWave::finish()
{
    // Nothing is deleted yet; update counts fadeTime down. With steps of 0.02 it goes 0.03, 0.01,
    // -0.01, and the third update destroys the wave.
    ending = true;
    fadeTime = kFadeTime;
    if (effectInstance())
        finishEffect();
}

void ProjectileWave::destroy()
{
    releaseEffect();
    GameObjectManager::instance().deleteObject(this);
}

void ProjectileWave::update(f32 dt)
{
    if (pendingDelete)
        return;
    if (ending) {
        fadeTime -= dt;
        if (fadeTime < 0.0f)
            destroy();
        return;
    }
    age += dt;
    // Without a duration there is no rate to grow at: the wave is over before it reaches anyone.
    if (duration <= 0.0f) {
        finish();
        return;
    }
    // Without an effect, a maximum of 5 over 2 seconds adds 0.25 in a step of 0.1. Growth starts
    // at 0.1, so the maximum is passed slightly before the duration is up.
    if (effectActive)
        radius = parameters.getInput(kOutputRadius);
    else
        radius += maxRadius / duration * dt;
    // A radius past every float (a duration too small to divide by, or an effect's output) would
    // reach the overlap query unbounded; such a wave is past its largest radius and only ends.
    if (radius > 0.0f && std::isfinite(radius))
        strikeTargets();
    // The end test follows the strike, so the step that first passes the maximum still strikes at
    // that radius.
    if (radius > maxRadius || age > duration)
        finish();
    else if (effectActive && parameters.getInput(kOutputDone) >= 0.5f)
        finish();
}

void ProjectileWave::strikeTargets()
{
    if (!overlaps)
        return;
    overlaps->count = 0;
    if (!overlapSphereOrCapsule(position, position, radius, overlaps))
        return;
    std::vector<SweptTarget> targets;
    collectCombatTargets(targets, *overlaps, collisionOwnerOf(owner.target()));
    for (const SweptTarget& found : targets) {
        CombatTarget& target = *found.target;
        fw::GameObjectBase* attacker = owner.target();
        // The owner is read afresh for each target, so if it goes away between two hits the
        // remaining targets are skipped.
        if (!target.isTargetable() || target.current.hitId == hitId || !attacker || !attackData)
            continue;
        // Teams are compared only when the owner is itself a combat target; otherwise nobody is
        // spared by team.
        if (const CombatTarget* own = combatTargetOf(attacker); own && own->team == target.team)
            continue;
        const Vec3 at = combat::positionOf(target.getOwner());
        const Vec3 d = vec3Normalized(position - at);
        HitRecord record = makeHitRecord(*attackData, combat::attackerOf(attacker), &target);
        // The once-only test above depends on this id, so it must replace whatever the new record
        // holds.
        record.hitId = hitId;
        // d points from the target back to the wave's centre. For a character of radius 1 the hit
        // point lies 0.5 units along it, on the side facing the wave.
        const Vec3 point = found.character ? at + d * (found.character->getRadius() * 0.5f) : at;
        std::copy(&point.x, &point.x + 3, record.hitPoint);
        const Vec3 facing = vec3Normalized({d.x, d.y, 0.0f});
        record.facing[0] = facing.x;
        record.facing[1] = facing.y;
        std::copy(&d.x, &d.x + 3, record.hitDirection);
        record.ranged = 1;
        record.rangedKind = 1;
        // Comes before the delivery so that the target receives the record as applyAttack has left
        // it.
        applyAttack(combatGlobals().tuning, record, nullptr, target, nullptr);
        target.deliverHit(record);
    }
}
