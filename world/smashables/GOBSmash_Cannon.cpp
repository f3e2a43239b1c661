/*
 * Adds a firing cycle to the breakable prop: a timer runs up to a randomly drawn period, a fuse
 * then burns for one second, and the shot spawns a second prop as the ball. update drives the
 * cycle, and its state is the pair fireTimer and fuseTime. Values of fireTimer far outside its
 * counting range serve as commands, for switching automatic fire off and for forcing a shot. The
 * cannon's own properties are read after the prop's, either in the constructor or through spawn.
 */
#include "world/smashables/GOBSmash_Cannon.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "core/RTTI.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/Action.h"
#include "platform/physics/World.h"
#include "scene/Node.h"
#include "world/EffectBasic.h"

#include <algorithm>
#include <cmath>

namespace {

// The timer counts only inside this range; beyond 200000 the lighting needs no aim.
constexpr f32 kTimerLimit = 100000.0f;
constexpr f32 kForcedAbove = 200000.0f;
constexpr f32 kFirstWaitMin = -4.0f;
constexpr f32 kFirstWaitMax = -2.0f;
constexpr f32 kPeriodMin = 0.7f; // of maxShotPeriod
constexpr f32 kPeriodMax = 1.3f;
constexpr f32 kFuseLength = 1.0f;
// The player must stand this far ahead along the barrel (the offset is not normalised).
constexpr f32 kInFront = 0.92f;
constexpr s32 kFuseSoundInput = 4;

// Firing: the aim leads the player by 0.03 s per unit of distance, at most 1 s; the muzzle is one
// unit along the barrel and 0.65 up.
constexpr f32 kLeadPerUnit = 0.03f;
constexpr f32 kLeadMax = 1.0f;
constexpr f32 kMuzzleUp = 0.65f;
constexpr f32 kFlashLife = 3.0f;
constexpr f32 kFlashFade = 1.0f;
constexpr f32 kOffsetSpread = 0.05f;
// The shot's strength S = min(50 h, 1000) + 1500 for the horizontal distance h; its rise k =
// clamp(0.0075 h, 0.1, 0.2) and its sideways aim s within +-0.2.
constexpr f32 kStrengthPerUnit = 50.0f;
constexpr f32 kStrengthExtraMax = 1000.0f;
constexpr f32 kStrengthBase = 1500.0f;
constexpr f32 kRisePerUnit = 0.0075f;
constexpr f32 kRiseMin = 0.1f;
constexpr f32 kRiseMax = 0.2f;
constexpr f32 kSideMax = 0.2f;
// The ball's slow fall: an upward 7.5 m/s^2 against gravity.
constexpr Vec3 kBallLift = {0.0f, 0.0f, 7.5f};

Vec3 axis(const Quat& q, int index)
{
    Vec3 out;
    quatAxis(out, index, q);
    return out;
}

f32 spread()
{
    return crtRandomRange(-kOffsetSpread, kOffsetSpread);
}

// The ball's first body falls slowly: an action of the body's world, which holds it from now on.
void slowFall(phys::RigidBody* body)
{
    phys::World* world = body->world();
    if (!world) {
        // A body that is in no world yet gets the action through the current world.
        const PhysicsWorld* current = currentPhysicsWorld();
        world = current ? current->kitWorld() : nullptr;
    }
    phys::AccelerationAction* action =
        phys::AccelerationAction::create(body, {kBallLift.x, kBallLift.y, kBallLift.z});
    if (!action)
        return;
    if (world)
        world->addAction(action);
    // Gives up the reference held here; the world keeps the action once it has been added.
    action->removeReference();
}

[[maybe_unused]] const fw::RTTI& registered = GOBSmash_Cannon::classRecord();

} // namespace

// While the base constructor runs, a virtual call reaches the base's readProperties and not the
// cannon's. A record read there still lacks the cannon's values, so they are read here. A cannon
// made by spawn gets them later, when the call is made on the finished object.
GOBSmash_Cannon::GOBSmash_Cannon(const ZUvoGameObjectInit& init) : GOBSmashable(init)
{
    // The prop's constructor read the prop's part of a placed record; the cannon's follows.
    if (initialised)
        readCannonProperties();
}

GOBSmash_Cannon::~GOBSmash_Cannon()
{
    GameObjectManager::instance().removeFromGroup(kGroupCannons, this);
}

fw::GameObjectBase* GOBSmash_Cannon::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBSmash_Cannon(ZUvoGameObjectInit(*record, nullptr));
}

const fw::RTTI& GOBSmash_Cannon::classRecord()
{
    static const fw::RTTI record("GOBSmash_Cannon", "GOBSmashable");
    return record;
}

GOBSmash_Cannon* GOBSmash_Cannon::spawn(const Vec3& position, const char* propertySetName, const Vec3& scale,
                                        const Quat& rotation)
{
    return of(GOBSmashable::spawn(position, propertySetName, scale, rotation, kTypeId));
}

GOBSmash_Cannon* GOBSmash_Cannon::of(fw::GameObjectBase* object)
{
    return static_cast<GOBSmash_Cannon*>(GameObject::kindOf(object, GameObjectKind::Cannon));
}

void* GOBSmash_Cannon::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::Cannon ? this : GOBSmashable::asKind(kind);
}

void GOBSmash_Cannon::readProperties(const Vec3& position, const Quat& rotation, const Vec3& scaleValue,
                                     zym::Cell* cell)
{
    GOBSmashable::readProperties(position, rotation, scaleValue, cell);
    readCannonProperties();
}

void GOBSmash_Cannon::readCannonProperties()
{
    // The timer starts below zero. A draw of -3 with an extra delay of 2 gives -5: five seconds to
    // reach zero, then a whole shotPeriod before the first fuse.
    fireTimer =
        crtRandomRange(kFirstWaitMin, kFirstWaitMax) - getFinitePropFloat("extraDelayBeforeShot", 0.0f);
    fuseTime = 0.0f;
    maxShotPeriod = getFinitePropFloat("maxShotPeriod", 5.0f);
    // Needs maxShotPeriod from the line above; the default 5 gives a period between 3.5 and 6.5 s.
    drawShotPeriod();
    GameObjectManager& manager = GameObjectManager::instance();
    // Removed first so that reading the properties again doesn't enter the cannon twice.
    manager.removeFromGroup(kGroupCannons, this);
    manager.addToGroup(kGroupCannons, this);
}

void GOBSmash_Cannon::drawShotPeriod()
{
    shotPeriod = maxShotPeriod * crtRandomRange(kPeriodMin, kPeriodMax);
}

void GOBSmash_Cannon::setAutoFire(bool enable)
{
    // Switching on acts on a negative timer only. That includes the first wait, which is then cut
    // short because the timer jumps to 2 s.
    if (!enable)
        fireTimer = kAutoFireOff;
    else if (fireTimer < 0.0f)
        fireTimer = kAutoFireRestart;
}

bool GOBSmash_Cannon::playerInFront() const
{
    fw::GameObjectBase* player = findPlayerObject();
    if (!player)
        return false;
    Vec3 at;
    Quat turn;
    getTransform(at, turn);
    // A length along the barrel axis, not an angle: a player 10 ahead and 8 to the side gives 10
    // and passes, while one level with the cannon gives about 0 and fails.
    return vec3Dot(axis(turn, 2), combat::positionOf(player) - at) > kInFront;
}

void GOBSmash_Cannon::update(f32 dt)
{
    // The off and fire-now values lie outside this range, so they stay put until something
    // overwrites them.
    if (fireTimer >= -kTimerLimit && fireTimer < kTimerLimit)
        fireTimer += dt;

    // When the period has run out but another condition fails, the timer isn't reset, so the fuse
    // is lit in the first update in which the player steps in front.
    if (fireTimer >= 0.0f && fireTimer >= shotPeriod && !isDead() && fuseTime == 0.0f && findPlayerObject() &&
        (fireTimer > kForcedAbove || playerInFront())) {
        fuseTime = kFuseLength;
        setFuseSound(true);
        fireTimer = 0.0f;
        drawShotPeriod();
    }

    // The old value lets the burn-down be noticed once, in the update where the fuse goes from
    // above zero to zero.
    const f32 previous = fuseTime;
    fuseTime = std::max(fuseTime - dt, 0.0f);
    if (previous != 0.0f && fuseTime == 0.0f) {
        setFuseSound(false);
        if (findPlayerObject())
            fire();
    }

    GOBSmashable::update(dt);
}

void GOBSmash_Cannon::setFuseSound(bool on)
{
    Node* node = findEffectNode(kFuseSoundNode);
    if (node && node->attributeCount() > kFuseSoundInput)
        node->setFloatAttribute(kFuseSoundInput, on ? 1.0f : 0.0f);
}

void GOBSmash_Cannon::fire()
{
    fw::GameObjectBase* player = findPlayerObject();
    if (!player)
        return;
    Vec3 gun;
    Quat turn;
    getTransform(gun, turn);
    const Vec3 x = axis(turn, 0);
    const Vec3 y = axis(turn, 1);
    const Vec3 z = axis(turn, 2);

    const Vec3 p = combat::positionOf(player);
    Vec3 v = {0.0f, 0.0f, 0.0f};
    const ZUvoCritter* body = player->getCritter();
    if (const PhysicsFrame* frame = body ? body->getPhysicsFrame() : nullptr)
        v = frame->getVelocity();
    // At distance 20 the aim leads by 0.6 s of the player's present velocity; beyond about 33 the
    // lead stays at 1 s.
    const Vec3 aim = p + v * std::min(kLeadPerUnit * vec3Length(gun - p), kLeadMax);
    const Vec3 muzzle = gun + z + y * kMuzzleUp;

    EffectBasic::spawn(kFireEffect, getCell(), muzzle, kFlashLife, kFlashFade, nullptr, false, turn, 1.0f);
    GOBSmashable* ball = GOBSmashable::spawn(muzzle, kBallProps, {1.0f, 1.0f, 1.0f}, turn);
    if (!ball)
        return;
    ball->setDieAfterContactHit(true);

    const f32 r1 = spread();
    const f32 r2 = spread();
    const f32 r3 = spread();
    // The distance is taken on the ground plane. At h = 10 the rise is raised from 0.075 to 0.1
    // and the strength is 2000; at h = 40 the rise is held at 0.2 and the strength at 2500.
    const Vec3 flat = {aim.x - muzzle.x, aim.y - muzzle.y, 0.0f};
    const f32 h = vec3Length(flat);
    const f32 k = std::clamp(kRisePerUnit * h, kRiseMin, kRiseMax);
    const f32 strength = std::min(kStrengthPerUnit * h, kStrengthExtraMax) + kStrengthBase;
    // An aim point straight above or below the muzzle has no flat direction; the zero vector
    // avoids the division and gives no sideways aim.
    const Vec3 u = h > 0.0f ? flat * (1.0f / h) : Vec3{0.0f, 0.0f, 0.0f};
    // Limits the steering to about 11 degrees off the barrel, so a target far to the side is
    // missed rather than shot at around the corner.
    const f32 s = std::clamp(vec3Dot(x, u), -kSideMax, kSideMax);
    // The impulse also frees a ball that its properties left frozen. The direction isn't
    // normalised, so the push can exceed the strength by up to about 4 percent.
    ball->applyImpulseAtOffset((z + y * k + x * s) * strength, {r3, r2, r1});

    if (phys::RigidBody* first = ball->getFirstBody())
        slowFall(first);
}
