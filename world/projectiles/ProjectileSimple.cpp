/*
 * Flies one projectile from launch to deletion. spawn creates the object through the factory, sets
 * up its effect, mover and start velocity and puts it in its group. Each update then moves it,
 * places it, and tests targets, the wall and the lifetime in that order, until finish switches it
 * to a short fade and destroy hands it over for deletion. The creator's callback decides whether a
 * touch counts, and the one timer counts flight time up and then the fade down.
 */
#include "world/projectiles/ProjectileSimple.h"

#include "combat/CombatAttackData.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "physics/OverlapVolume.h"
#include "physics/PhysicsWorld.h"
#include "scene/SceneContext.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The spawn's ground ray reaches this far below the launch point; the placement rays of a
// ground-following projectile start this far above a point and end this far below it.
constexpr f32 kSpawnGroundReach = 5.0f;
constexpr f32 kPlacementRise = 1.0f;
constexpr f32 kPlacementReach = 10.0f;
// The steps a colliding projectile asks of its mover; kProjectileNoCollision replaces them with
// none.
constexpr u32 kFlightSteps = KM_COLLIDE | KM_GROUND | KM_BOUNCE;
// A ray that starts on a surface, or within a few hundredths above it over the ground probe's long
// reach, misses it: a mover started on the ground below its launch point starts this far above
// that point (the mover's own landing margin), so that its ground probe finds the ground it stands
// on rather than whatever lies under it.
constexpr f32 kGroundClearance = 0.1f;

// The closest world-geometry hit from..to; false, point untouched, without one or a world.
bool groundHit(const Vec3& from, const Vec3& to, Vec3& point)
{
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    if (!world || !world->castRay(from, to, kWorldProbeFilter, nullptr, hit))
        return false;
    point = hit.point;
    return true;
}

u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : GOBEffect::kNoCell;
}

} // namespace

fw::GameObjectBase* ProjectileSimple::create(const fw::GameObjectInitData* record)
{
    (void)record;
    return new ProjectileSimple;
}

ProjectileSimple::ProjectileSimple() : touched(createBodyList()) {}

ProjectileSimple::~ProjectileSimple()
{
    // destroy has already done this for a projectile that ended by itself; here it covers deletion
    // by any other way.
    GameObjectManager::instance().removeFromGroup(kGroup, this);
    mover.stop(nullptr);
    releaseBodyList(touched);
    owner.reset();
}

ProjectileSimple* ProjectileSimple::spawn(const char* effectName, fw::GameObjectBase* ownerObject,
                                          const CombatAttackData* attack, zym::Cell* cell,
                                          const ProjectileParams& launch)
{
    if (!collisionOwnerOf(ownerObject))
        return nullptr;
    Vec3 start = launch.position;
    Vec3 moverStart = start;
    // start changes only when the ray hits. A launch at height 3 over ground at 0 gives start 0
    // and moverStart 0.1; with no ground within 5 units both stay at the launch point.
    if ((launch.flags & kProjectileFollowGround) &&
        groundHit(launch.position, launch.position - Vec3{0.0f, 0.0f, kSpawnGroundReach}, start))
        moverStart = start + Vec3{0.0f, 0.0f, kGroundClearance};

    fw::GameObjectInitData record;
    record.typeId = kTypeId;
    record.position = start;
    record.orientation = launch.rotation;
    record.cell = cell;
    ProjectileSimple* shot =
        of(GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    if (!shot)
        return nullptr;

    shot->cellId = cellIdOf(ownerObject->getCell());
    shot->scale = launch.scale;
    shot->setPlacement(start, launch.rotation, cell);
    shot->effectActive = true;
    shot->startEffect(effectName, nullptr);
    shot->hitId = launch.hitSerial != 0 ? launch.hitSerial : nextHitId();
    shot->owner.set(ownerObject);
    // Must be set before pierces is asked below, which reads it to decide on gravity.
    shot->attackData = attack;
    shot->params = launch;
    shot->timer = 0.0f;

    KnockbackMover& mover = shot->mover;
    mover.start(nullptr, (launch.flags & kProjectileNoCollision) ? 0u : kFlightSteps);
    mover.position = moverStart;
    mover.surfacePoint = start;
    mover.previousPosition = launch.position;
    Vec3 turned;
    // Only x and y of the turned acceleration are used; gravity stays along the world's vertical
    // however the shot is rotated.
    quatRotateVector(turned, launch.rotation, launch.acceleration);
    const f32 gravity = shot->pierces() ? 0.0f : launch.acceleration.z;
    mover.acceleration = {turned.x, turned.y, gravity};
    mover.orientation = launch.rotation;
    shot->setPlacement(start, launch.rotation, cell);

    // A given velocity wins over a computed one. Without the flag, a flight time of 0.001 or less
    // starts the shot at rest, which also avoids computing a velocity for a vanishing time.
    if (launch.flags & kProjectileUseVelocity)
        mover.velocity = launch.velocity;
    else if (launch.flightTime > kShortestFlight)
        mover.velocity = launchVelocityUp(launch.flightTime, std::fabs(gravity), moverStart, launch.target,
                                          {0.0f, 0.0f, 1.0f});
    else
        mover.velocity = {0.0f, 0.0f, 0.0f};
    mover.radius = launch.radius;
    GameObjectManager::instance().addToGroup(kGroup, shot);
    return shot;
}

ProjectileSimple* ProjectileSimple::of(fw::GameObjectBase* object)
{
    return object && std::strcmp(object->getTypeName(), "ProjectileSimple") == 0
               ? static_cast<ProjectileSimple*>(object)
               : nullptr;
}

bool ProjectileSimple::pierces() const
{
    return attackData && attackData->hasHitType(kPiercingFlag);
}

void ProjectileSimple::finish()
{
    if (effectInstance())
        finishEffect();
    // From here the timer counts down; update no longer moves the projectile or tests for hits.
    timer = kFadeTime;
    ending = true;
}

void ProjectileSimple::destroy()
{
    // Leaving the group at once keeps the projectile from being found there while its deletion is
    // pending.
    GameObjectManager::instance().removeFromGroup(kGroup, this);
    releaseEffect();
    GameObjectManager::instance().deleteObject(this);
}

void ProjectileSimple::update(f32 dt)
{
    if (pendingDelete)
        return;
    if (ending) {
        timer -= dt;
        if (timer <= 0.0f)
            destroy();
        return;
    }
    timer += dt;
    // Taken before the mover's step so that the ground heights of two frames can be compared. A
    // change from 0 to -1.2 or to 1.2 ends the flight, one of 0.8 is followed.
    const f32 groundBefore = mover.surfacePoint.z;
    f32 step = dt;
    mover.update(step);

    Vec3 placement = mover.position;
    if (params.flags & kProjectileFollowGround) {
        if (std::fabs(mover.surfacePoint.z - groundBefore) > kLedgeHeight) {
            finish();
            return;
        }
        placement = groundPlacement();
    }
    setPlacement(placement, mover.orientation, nullptr);

    // Targets come before the wall, so when both are touched in one frame a counting target hit
    // ends the flight and the wall is not reported.
    if (touchTargets())
        return;
    // A wall ends the flight only if the callback accepts it; a piercing attack gets no exception
    // here. Without a callback the projectile goes on until its lifetime ends.
    if (mover.wallContact && params.onHit && params.onHit(this, nullptr)) {
        finish();
        return;
    }
    if (timer > params.lifetime)
        finish();
}

Vec3 ProjectileSimple::groundPlacement() const
{
    const Vec3 rise = {0.0f, 0.0f, kPlacementRise};
    const Vec3 drop = {0.0f, 0.0f, kPlacementReach};
    Vec3 placement = mover.position;
    // The later ray overrides the earlier: the ground at the previous position is used if found,
    // then that at the current one, and the mover's own position if both miss.
    groundHit(mover.position + rise, mover.position - drop, placement);
    groundHit(mover.previousPosition + rise, mover.previousPosition - drop, placement);
    return placement;
}

bool ProjectileSimple::touchTargets()
{
    if (!touched)
        return false;
    // Empties the reused list, so that bodies from the last frame are not reported again.
    touched->count = 0;
    if (!overlapSphereOrCapsule(mover.previousPosition, mover.position, params.radius, touched))
        return false;
    std::vector<SweptTarget> targets;
    // The targets go into a local list, so the loop does not depend on the shared body list while
    // callbacks run.
    collectCombatTargets(targets, *touched, collisionOwnerOf(owner.target()));
    for (const SweptTarget& found : targets) {
        // The callback may end anything, this projectile included: only its answer is used.
        if (params.onHit && params.onHit(this, found.target) && !pierces()) {
            // Reached only without piercing, and the targets after this one are not reported. A
            // piercing shot calls back for every target found and flies on.
            finish();
            return true;
        }
    }
    return false;
}
