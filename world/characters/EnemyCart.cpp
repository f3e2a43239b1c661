/*
 * Drives a cart body along a chain of route markers and runs the throw and taunt cycle of the
 * peasant standing on it. The constructor resolves the first segment, builds the body at its start
 * and spawns the peasant; after that update() does all the work. target() picks the goal, drive()
 * turns it into velocity and a new pose, and the wheels and the peasant then follow that result.
 * Throwing is split in two: startThrow() arms throwDelay, and releaseThrow() counts it down and
 * launches the bale. The peasant is held by a weak reference, so users check that he still exists.
 */
#include "world/characters/EnemyCart.h"

#include "body/Critter.h"
#include "camera/CameraCommon.h"
#include "combat/Combat.h"
#include "combat/CombatKind.h"
#include "core/Approach.h"
#include "core/Heading.h"
#include "core/Memory.h"
#include "core/RTTI.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "scene/World.h"
#include "world/smashables/GOBSmashable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr s32 kInterfaceTransform = 4;
constexpr Vec3 kUp = {0.0f, 0.0f, 1.0f};
// Far above the default period of 5, so the first throw need not wait for a period to pass, only
// for the player to come within range.
constexpr f32 kStartThrowTimer = 10000.0f;
constexpr f32 kSegmentSwitchAhead = 0.5f; // along the segment, before its end marker
constexpr f32 kArrivedDistance = 0.1f;    // horizontal; no push nearer than this
constexpr f32 kPushScale = 0.5f;          // per frame, times accelScaler and the facing cubed
constexpr f32 kDampingRate = 5.0f;
constexpr f32 kDampingMax = 0.1f;
// The ground ray: from 1 above the cart to 9 below; the cart rides 0.52 above the hit and falls
// while more than 0.1 higher than that.
constexpr f32 kGroundRayAbove = 1.0f;
constexpr f32 kGroundRayBelow = 9.0f;
constexpr u32 kGroundRayFilter = 0x2010;
constexpr f32 kRideHeight = 0.52f;
constexpr f32 kRideSlack = 0.1f;
constexpr f32 kFallPerFrame = 1.0f;
constexpr f32 kTurnRate = 0.25f; // times the squared speed, within 0.1 .. 1
constexpr f32 kWheelRate = 0.5f; // times the speed, within 0 .. 1
constexpr u32 kWheelPlayFlags = 2;
// The peasant stands 0.35 behind the cart's middle and 0.51 up.
constexpr f32 kPeasantBack = 0.35f;
constexpr f32 kPeasantUp = 0.51f;
constexpr f32 kAnimFadeIn = 0.25f;
constexpr f32 kThrowDelay = 0.65f;
constexpr f32 kTauntInterval = 4.0f;
constexpr f32 kTauntChance = 0.5f;
// The bale leaves 1.3 behind the cart and 0.5 up, aimed ahead of the player by his velocity over
// 0.075 s per unit of distance (at most 3 s), on an arc under gravity -3.
constexpr f32 kBaleBack = 1.3f;
constexpr f32 kBaleUp = 0.5f;
constexpr f32 kLeadPerUnit = 0.075f;
constexpr f32 kLeadMax = 3.0f;
constexpr f32 kRisePerUnit = 0.3f;
constexpr f32 kRiseMin = 0.35f;
constexpr f32 kRiseMax = 3.0f;
constexpr f32 kBaleGravity = -3.0f;
constexpr f32 kImpulseMin = 42.0f;
constexpr f32 kImpulseMax = 46.0f;
constexpr f32 kOffsetSpread = 0.05f;

// The rotation looking along the direction with its up axis as near world up as it allows; a zero
// direction gives the identity.
Quat lookAlong(const Vec3& direction)
{
    if (vec3LengthSq(direction) == 0.0f)
        return kQuatIdentity;
    Quat q;
    quatFromForwardUp(q, direction, kUp);
    return q;
}

// The player's body position and velocity; zero without a player.
struct PlayerState {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
};
PlayerState playerState()
{
    PlayerState state;
    Combat* player = Combat::findPlayerCombat();
    ZUvoCritter* body = player ? player->getCritter() : nullptr;
    if (!body)
        return state;
    state.position = body->getPosition();
    if (const PhysicsFrame* frame = body->getPhysicsFrame())
        state.velocity = frame->getVelocity();
    return state;
}

Marker* markerAt(const MarkerGroup* route, s32 index)
{
    // A missing route or an index outside it gives null, so callers may ask for the first two
    // markers of a route with fewer entries.
    if (!route || index < 0 || index >= s32(route->ids.size()))
        return nullptr;
    return MarkerManager::instance().findById(route->ids[std::size_t(index)]);
}

Vec3 segmentDirection(const Vec3& from, const Vec3& to, const Vec3& previous)
{
    // Two markers at the same spot have no direction between them; keeping the previous one avoids
    // normalizing a zero vector.
    const Vec3 d = to - from;
    return vec3LengthSq(d) == 0.0f ? previous : vec3Normalized(d);
}

// The unit quaternion along q with w not negative; the identity for a zero one.
Quat normalizedPositive(const Quat& q)
{
    const f32 length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length == 0.0f)
        return kQuatIdentity;
    // q and -q are the same rotation, so the sign may be flipped freely: (0, 0, 0, -2) has length
    // 2, k is -0.5 and the result is (0, 0, 0, 1).
    const f32 k = (q.w < 0.0f ? -1.0f : 1.0f) / length;
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

f32 horizontalDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

f32 spread()
{
    return crtRandomRange(-kOffsetSpread, kOffsetSpread);
}

// The hay bale from the point, thrown on an arc that lands on the aim point.
void launchBale(const Vec3& at, const Quat& rotation, const Vec3& aim)
{
    GOBSmashable* bale = GOBSmashable::spawn(at, EnemyCart::kBaleProps, {1.0f, 1.0f, 1.0f}, rotation);
    if (!bale)
        return;
    const Vec3 offset = {spread(), spread(), spread()};
    Vec3 from;
    Quat turn;
    bale->getTransform(from, turn);
    // The rise grows with the horizontal distance between its limits: 1 unit away gives 0.3,
    // lifted to 0.35; 5 units give 1.5; from 10 units on it stays at 3.
    const f32 rise = std::clamp(kRisePerUnit * horizontalDistance(from, aim), kRiseMin, kRiseMax);
    Vec3 velocity;
    ballisticVelocityForSpeed(velocity, from, aim, rise, kBaleGravity);
    bale->applyImpulseAtOffset(velocity * crtRandomRange(kImpulseMin, kImpulseMax), offset);
}

// Initializing this reference calls classRecord() at start-up, so the class record is built
// without waiting for a first cart.
[[maybe_unused]] const fw::RTTI& registered = EnemyCart::classRecord();

} // namespace

void* EnemyCart::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void EnemyCart::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* EnemyCart::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return static_cast<ComplexObject*>(new EnemyCart(ZUvoGameObjectInit(*record, nullptr)));
}

EnemyCart::EnemyCart(const ZUvoGameObjectInit& init) : ComplexObject(init)
{
    const fw::GameObjectInitData& record = init.data;
    const char* routeName = getPropString("pathRoute", nullptr);
    route.set(routeName ? MarkerManager::instance().findGroupByName(routeName) : nullptr);
    distAheadOfPlayer = getFinitePropFloat("distAheadOfPlayer", 0.0f);
    throwTimer = kStartThrowTimer;
    throwDelay = 0.0f;

    segmentStart.set(markerAt(route.target(), 0));
    segmentEnd.set(markerAt(route.target(), 1));
    const Marker* start = segmentStart.target();
    const Marker* end = segmentEnd.target();
    // A missing marker is replaced by the record's position. With both missing the points
    // coincide, segmentDir stays zero and lookAlong() yields the identity.
    startPoint = start ? start->getPosition() : record.position;
    const Vec3 endPoint = end ? end->getPosition() : record.position;
    segmentDir = segmentDirection(startPoint, endPoint, segmentDir);
    targetRotation = lookAlong(segmentDir);
    targetPoint = endPoint;
    routeIndex = 0;
    velocity = {0.0f, 0.0f, 0.0f};
    forceThrow = false;
    forceTaunt = false;

    maxThrowDst = getFinitePropFloat("maxThrowDst", 15.0f);
    throwPeriod = getFinitePropFloat("throwPeriod", 5.0f);
    accelScaler = getFinitePropFloat("accelScaler", 1.0f);
    wheelSpeed = 0.0f;

    const char* model = getPropString("modelRes", nullptr);
    if (model && *model) {
        Species* species = Species::create(model);
        if (species)
            species->getBody();
        // The body starts at the route's first point facing along the segment, so the pose is
        // changed in a copy and the caller's record stays as it was.
        fw::GameObjectInitData placed = record;
        placed.position = startPoint;
        placed.orientation = targetRotation;
        CritterInitData params;
        makeCritterParams(params, placed, species);
        createCritter(params);
        PhysicsFrame* frame = activeCritter ? activeCritter->getPhysicsFrame() : nullptr;
        if (frame) {
            // drive() works out the pose itself and sets it with warpTo(), so the frame is made
            // kinematic.
            frame->characterCollisionOff = true;
            frame->kinematic = true;
        }
    }

    Vec3 at;
    Quat facing;
    // Must come after the body is created: peasantPose() reads the cart's pose, which is the
    // body's as soon as there is one.
    peasantPose(at, facing);
    if (Actor* actor = Actor::spawnAt(at, facing, kPeasantProps)) {
        peasant.set(actor);
        // The actor returns to its default animation when a throw or taunt ends, so this is what
        // he does in between.
        actor->defaultAnimId = Actor::kIdleAnim;
    }
}

EnemyCart::~EnemyCart()
{
    if (fw::GameObjectBase* actor = peasant.target()) {
        GameObjectManager::instance().deleteObject(actor);
        peasant.reset();
    }
}

const fw::RTTI& EnemyCart::classRecord()
{
    static const fw::RTTI record("GOBEnemyCart", "ComplexObject");
    return record;
}

EnemyCart* EnemyCart::of(fw::GameObjectBase* object)
{
    return static_cast<EnemyCart*>(GameObject::kindOf(object, GameObjectKind::EnemyCart));
}

void* EnemyCart::asKind(GameObjectKind kind)
{
    // of() casts the void pointer straight back to EnemyCart, so exactly that pointer type has to
    // go in here.
    return kind == GameObjectKind::EnemyCart ? this : ComplexObject::asKind(kind);
}

bool EnemyCart::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceTransform)
        return ComplexObject::queryInterface(interfaceId, out);
    // Converted to AimTarget before it becomes a void pointer, because the conversion cannot be
    // made once the type is lost.
    out = static_cast<AimTarget*>(&transformProvider);
    return true;
}

void EnemyCart::getPosition(Vec3& out) const
{
    if (activeCritter)
        ComplexObject::getPosition(out);
    else
        out = startPoint;
}

Quat EnemyCart::getOrientation() const
{
    return activeCritter ? ComplexObject::getOrientation() : targetRotation;
}

Vec3 EnemyCart::cartPosition() const
{
    Vec3 at;
    getPosition(at);
    return at;
}

void EnemyCart::update(f32 dt)
{
    if (activeCritter) {
        drive(dt);
        spinWheels();
    }
    // Placed after drive() so the peasant stands on this frame's pose and does not trail one frame
    // behind.
    placePeasant();
    // Saved before startThrow() advances or resets the timer; taunt() needs both values to see
    // whether a multiple of its interval was passed.
    const f32 previousTimer = throwTimer;
    startThrow(dt);
    taunt(previousTimer);
    releaseThrow(dt);
}

void EnemyCart::target(const Vec3& position, const Quat& rotation, Vec3& point, Quat& heading)
{
    // The cart's own pose is the default goal. drive() then finds no distance to cover, adds no
    // push and lets damping slow the cart; this is how it brakes when the player is too far away.
    point = position;
    heading = rotation;
    const MarkerGroup* markers = route.target();
    if (!markers || markers->ids.empty())
        return;
    if (vec3Length(playerState().position - position) > distAheadOfPlayer)
        return;
    // The dot product is the signed distance past the end marker along the segment. With the end
    // at x = 10 and the direction +x, x = 9.6 gives -0.4 and switches, while x = 9 gives -1 and
    // does not. A route of four entries advances last at routeIndex 1, leaving 2 to 3 as the final
    // segment.
    if (vec3Dot(position - targetPoint, segmentDir) >= -kSegmentSwitchAhead &&
        routeIndex + 2 < s32(markers->ids.size())) {
        // A missing marker ends the route here: the cart settles on the target it has.
        Marker* next = markerAt(markers, routeIndex + 2);
        Marker* from = segmentEnd.target();
        if (next && from) {
            segmentStart.set(from);
            segmentEnd.set(next);
            ++routeIndex;
            segmentDir = segmentDirection(from->getPosition(), next->getPosition(), segmentDir);
            targetPoint = next->getPosition();
            targetRotation = lookAlong(segmentDir);
        }
    }
    point = targetPoint;
    heading = targetRotation;
}

void EnemyCart::drive(f32 dt)
{
    ZUvoCritter* body = activeCritter;
    const Vec3 from = cartPosition();
    const Quat rotation = cartRotation();
    Vec3 goal;
    Quat heading;
    target(from, rotation, goal, heading);

    // Steering is horizontal only; height is left to the ground ray below.
    const Vec3 d = {goal.x - from.x, goal.y - from.y, 0.0f};
    const f32 h = vec3Length(d);
    const Vec3 u = d * (1.0f / std::max(h, 0.001f));
    // At 0.01 s the velocity loses 5 percent; from 0.02 s on the cap holds the loss at 10 percent,
    // so a long frame cannot reverse it.
    velocity = velocity * (1.0f - std::min(kDampingRate * dt, kDampingMax));
    if (h > kArrivedDistance) {
        // Cubing the cosine makes the cart turn before it speeds up: 60 degrees off the goal gives
        // 0.5, hence an eighth of the push, and a goal to the side or behind gives none.
        const f32 s = std::max(vec3Dot(u, cameraCommon::forwardOf(rotation)), 0.0f);
        velocity = velocity + u * (s * s * s * accelScaler * kPushScale);
    }

    Vec3 at = from;
    RayHit hit;
    const PhysicsWorld* world = currentPhysicsWorld();
    if (world && world->castRay(at + Vec3{0.0f, 0.0f, kGroundRayAbove},
                                at - Vec3{0.0f, 0.0f, kGroundRayBelow}, kGroundRayFilter, nullptr, hit)) {
        // With ground at 2.0 the cart rides at 2.52. At 2.4 it is lifted there and its vertical
        // speed cleared; at 2.7 it is beyond the slack and falls faster. From 2.52 to 2.62 the
        // vertical speed is left alone, as it is when the ray hits nothing.
        if (at.z - kRideHeight < hit.point.z) {
            velocity.z = 0.0f;
            at.z = hit.point.z + kRideHeight;
        } else if (at.z - kRideHeight > hit.point.z + kRideSlack) {
            velocity.z -= kFallPerFrame;
        }
    }
    at = at + velocity * dt;

    // A standing cart still turns at the minimum rate of 0.1; speed 1 gives 0.25, and speed 2 or
    // more gives the full rate of 1.
    const f32 turn = std::clamp(kTurnRate * vec3LengthSq(velocity), 0.1f, 1.0f);
    Quat turned;
    quatSlerp(turned, rotation, heading, turn * dt);
    // The result becomes the start of the next frame's turn, so it is brought back to unit length
    // here to keep errors from building up.
    turned = normalizedPositive(turned);

    zym::Cell* cell = body->getCurrentCell();
    // The trace starts from the old position, which belongs to the current cell, and ends at the
    // new one. Without a current cell there is nothing to trace from and the cell stays null.
    cell = cell ? zym::Cell::traceSegment(cell, from, at) : nullptr;
    body->warpTo(at, turned, cell);
}

void EnemyCart::spinWheels()
{
    ZUvoCritter* body = activeCritter;
    const f32 speed = vec3Length(velocity);
    const f32 w = speed == 0.0f ? 0.0f : std::clamp(kWheelRate * speed, 0.0f, 1.0f);
    // An unchanged speed needs no call to the body. As wheelSpeed starts at 0, the wheel animation
    // is first started when the cart first moves.
    if (w == wheelSpeed)
        return;
    // Restarted only when channel 0 shows something else, so that a change of speed does not set
    // the wheels back to the first frame.
    if (body->currentAnimIndex[0] != kWheelAnim)
        body->playAnimIndex(kWheelAnim, kWheelPlayFlags, nullptr, 0);
    body->setChannelSpeed(0, 0, w);
    wheelSpeed = w;
}

void EnemyCart::peasantPose(Vec3& position, Quat& rotation) const
{
    const Quat q = cartRotation();
    position =
        cartPosition() - cameraCommon::forwardOf(q) * kPeasantBack + cameraCommon::upOf(q) * kPeasantUp;
    // He faces the player whatever the cart's heading, while his position follows the cart's own
    // forward and up axes.
    rotation = lookAlong(vec3Normalized(playerState().position - position));
}

void EnemyCart::placePeasant()
{
    Actor* actor = Actor::of(peasant.target());
    if (!actor)
        return;
    Vec3 at;
    Quat facing;
    peasantPose(at, facing);
    actor->place(at, facing, getCell());
}

void EnemyCart::startThrow(f32 dt)
{
    // The timer keeps running while the player is out of range, so a throw that is due starts on
    // the first frame he comes within maxThrowDst. forceThrow skips both the period and the
    // distance check.
    throwTimer += dt;
    if (!(throwTimer > throwPeriod || forceThrow))
        return;
    if (!(vec3Length(playerState().position - cartPosition()) < maxThrowDst || forceThrow))
        return;
    if (fw::GameObjectBase* actor = peasant.target())
        playObjectAnim(actor, kThrowAnim, false, kAnimFadeIn);
    // Only the animation needs the peasant; the delay is armed without him too. A forced throw
    // during a running delay starts the delay again.
    throwDelay = kThrowDelay;
    throwTimer = 0.0f;
    forceThrow = false;
}

void EnemyCart::taunt(f32 previousTimer)
{
    // True on the frame the timer passes a multiple of 4 s after the period has run out. With a
    // period of 5, going from 7.99 to 8.01 counts, while passing 4 does not. A throw started this
    // frame has put the timer at 0, so it rules this out.
    const bool crossed = throwTimer > throwPeriod &&
                         std::floor(throwTimer / kTauntInterval) > std::floor(previousTimer / kTauntInterval);
    if (!crossed && !forceTaunt)
        return;
    fw::GameObjectBase* actor = peasant.target();
    if (!actor)
        return;
    // An interval taunt happens half the time, a forced one every time. Without a peasant the
    // method has already returned, so forceTaunt waits until it can be carried out.
    if (crtRandomRange(0.0f, 1.0f) < kTauntChance || forceTaunt) {
        playObjectAnim(actor, kTauntAnim, false, kAnimFadeIn);
        forceTaunt = false;
    }
}

void EnemyCart::releaseThrow(f32 dt)
{
    if (throwDelay == 0.0f)
        return;
    throwDelay -= dt;
    if (throwDelay > 0.0f)
        return;
    // Exactly 0 means that no throw is under way. Leaving the negative remainder would pass the
    // first check again and launch a bale on every following frame.
    throwDelay = 0.0f;

    const Vec3 cart = cartPosition();
    const Quat q = cartRotation();
    Vec3 aim = {0.0f, 0.0f, 0.0f};
    if (Combat::findPlayerCombat()) {
        const PlayerState player = playerState();
        // The lead grows with distance: a player 10 units away moving at 4 per second is led by
        // 0.75 s, so the aim is 3 units ahead of him. The limit of 3 s is reached at 40 units.
        aim = player.position +
              player.velocity * std::min(kLeadPerUnit * vec3Length(cart - player.position), kLeadMax);
    }
    launchBale(cart - cameraCommon::forwardOf(q) * kBaleBack + cameraCommon::upOf(q) * kBaleUp, q, aim);
}
