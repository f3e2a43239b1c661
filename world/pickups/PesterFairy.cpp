/*
 * Steers a fairy that keeps away from the player, by choosing a velocity each frame and letting
 * the mote's mover carry it. The behaviour's update runs the base mote's step first, then advances
 * the velocity tween, moves the mote and picks between fleeing and drifting by the player's
 * distance. Both modes share the tween and one timer, so a change of mode carries over the current
 * velocity and the time already counted.
 */
#include "world/pickups/PesterFairy.h"

#include "combat/Combat.h"
#include "core/Heading.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsWorld.h"

#include <cmath>

namespace {

constexpr const char* kPesterEffect = "fx/fx_pester_fairy";
constexpr f32 kGroundDepth = 2.0f;
constexpr u32 kGroundFilter = 0x10;
constexpr f32 kFleeTurn = 0.7853982f; // a quarter of pi either way
constexpr f32 kFleeRetarget = 1.0f;   // seconds between flee directions
constexpr f32 kWanderRetarget = 3.0f; // seconds between drift directions
constexpr f32 kHoverHeight = 0.5f;
constexpr f32 kHoverVariation = 0.3f;
constexpr f32 kSpeedFalloff = 0.2f; // per unit of distance

Vec3 scaledTo(const Vec3& v, f32 length)
{
    // A zero vector has no direction to stretch and is returned as it is.
    const f32 now = vec3Length(v);
    return now > 0.0f ? v * (length / now) : v;
}

} // namespace

PesterFairyBehavior::PesterFairyBehavior(BehaviorCommand& command, OBJFairyDust& mote)
    : FairyDustBehavior(command, mote)
{
    Tween::init(velocityTween);
}

bool PesterFairyBehavior::playerInRange() const
{
    const OBJFairyDust* mote = owner.target();
    Combat* player = Combat::findPlayerCombat();
    if (!mote || !player)
        return false;
    Vec3 at;
    player->getPosition(at);
    return vec3LengthSq(mote->mover.position - at) <= kCatchSquared;
}

Vec3 PesterFairyBehavior::groundBelow(const Vec3& at) const
{
    const Vec3 low = at - Vec3{0.0f, 0.0f, kGroundDepth};
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit;
    if (world && world->castRay(at, low, kGroundFilter, nullptr, hit))
        return hit.point;
    // With no hit the ground counts as 2 units down, so the hover correction comes out between
    // -1.5 and -1.2 and a newly chosen direction leads downward.
    return low;
}

void PesterFairyBehavior::update(f32 dt)
{
    FairyDustBehavior::update(dt);
    OBJFairyDust* mote = owner.target();
    Combat* player = Combat::findPlayerCombat();
    if (!mote || !player)
        return;
    KnockbackMover& mover = mote->mover;
    if (!started) {
        home = mover.position;
        started = 1;
    }
    Tween::updateVec(velocityTween, dt);
    // Within reach the flight below is skipped altogether, leaving the mote to the base step
    // above.
    if (playerInRange())
        return;
    f32 step = dt;
    // The mover still flies with the velocity set last frame; the one chosen below takes effect on
    // the next.
    mover.update(step);

    const Vec3 ground = groundBelow(mover.position);
    Vec3 playerAt;
    player->getPosition(playerAt);
    const Vec3 away = mover.position - playerAt;
    const f32 distanceSquared = vec3LengthSq(away);
    if (distanceSquared < kFleeDistanceSquared) {
        Vec3 v = velocityTween.value;
        // The timer is shared with drifting: a fairy that has drifted for 2 seconds is already
        // past this 1 second limit and turns at once when the player comes near.
        if (wanderTimer > kFleeRetarget) {
            const f32 a = crtRandomRange(-kFleeTurn, kFleeTurn);
            const f32 c = std::cos(a);
            const f32 s = std::sin(a);
            // Turns the direction away from the player by up to 45 degrees either way in the
            // ground plane.
            v = {away.x * c - away.y * s, away.x * s + away.y * c, away.z};
            // The height still missing to a point 0.5 to 0.8 above the ground.
            v.z = (ground.z + kHoverHeight - mover.position.z) + crtRandomRange(0.0f, kHoverVariation);
            v = scaledTo(v, crtRandomRange(0.0f, 2.0f));
            wanderTimer = 0.0f;
        } else {
            wanderTimer += dt;
        }
        // The speed is set anew every frame while the direction holds: 3.04 at one unit, 1.9 at
        // 2.5, close to 0 near five.
        v = scaledTo(v, (1.0f - kSpeedFalloff * std::sqrt(distanceSquared)) * kFleeSpeed);
        // With both ends and the value equal, a drift tween still running cannot pull the velocity
        // back.
        velocityTween.value = v;
        velocityTween.from = v;
        velocityTween.to = v;
        mover.velocity = v;
    } else {
        if (wanderTimer > kWanderRetarget) {
            Vec3 w = home - mover.position;
            // Within three units of home any horizontal direction will do; farther out the fairy
            // heads back.
            if (vec3LengthSq(w) < kHomeReachSquared) {
                const f32 y = crtRandomRange(-1.0f, 1.0f);
                const f32 x = crtRandomRange(-1.0f, 1.0f);
                w = {x, y, 0.0f};
            }
            w.z = (ground.z + kHoverHeight - mover.position.z) + crtRandomRange(0.0f, kHoverVariation);
            w = scaledTo(w, crtRandomRange(1.0f, 2.0f));
            Tween::startVec(velocityTween, w, 1.0f, EASE_LINEAR);
            wanderTimer = 0.0f;
        } else {
            wanderTimer += dt;
        }
        mover.velocity = velocityTween.value;
    }
    Quat facing;
    quatFromDirection(facing, -away, 0.0f);
    mover.orientation = facing;
}

namespace PesterFairy {

fw::GameObjectBase* create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    auto* mote = new OBJFairyDust;
    FairyDust::setup(*mote, record->position, record->orientation, record->cell, kMotePester, 1.0f);
    mote->dustEffect.play(kPesterEffect, 0, &mote->effectParams);
    return mote;
}

} // namespace PesterFairy
