/*
 * Gives a character a wand object that rides on its wrist and turns each shot into a behaviour
 * running on that wand. spawn creates the wand through the object factory, fills in its fields and
 * links it to the holder's attacker; update keeps it at the wrist, and fire starts a shot through
 * createBehavior. From then on the shot steers itself, moves and tests the stretch it has just
 * flown for targets, reading the wand's type, hit radius, lifetime and holder through weak
 * references. Because the shots live on the wand, a spent wand may be deleted only after its shots
 * have ended.
 */
#include "world/projectiles/ProjectileWand.h"

#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatMaths.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "core/Heading.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/OverlapVolume.h"
#include "scene/SceneContext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kShotAttackTable = "generic";

// Falls back to kNoCell when there is no scene context or the cell is null, so callers may pass a
// null cell.
u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : GOBEffect::kNoCell;
}

// A zero vector comes back unchanged, since it has no length to divide by; callers then get a zero
// direction instead of NaN.
Vec3 normalizedOrZero(const Vec3& v)
{
    return vec3LengthSq(v) > 0.0f ? vec3Normalized(v) : v;
}

// The attack of a shot's hit: "sun_wand" or "gnome_wand" of the generic table; none for another
// wand type.
const CombatAttackData* shotAttackOf(u32 wandType)
{
    const char* prefix = wandType == ProjectileWand::kSunWand     ? "sun"
                         : wandType == ProjectileWand::kGnomeWand ? "gnome"
                                                                  : nullptr;
    if (!prefix)
        return nullptr;
    const std::string name = std::string(prefix) + "_wand";
    const s32 index = 0;
    return findAttackData(kShotAttackTable, name.c_str(), nullptr, index);
}

} // namespace

// ---- the wand ----

fw::GameObjectBase* ProjectileWand::create(const fw::GameObjectInitData* record)
{
    (void)record;
    return new ProjectileWand;
}

ProjectileWand::ProjectileWand()
{
    // An object already marked for deletion stays out of the group, so a walk over the group does
    // not meet a wand that is about to go.
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
}

ProjectileWand::~ProjectileWand()
{
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

// The cast rests on an exact match of the type name, so getTypeName must keep returning this same
// string.
ProjectileWand* ProjectileWand::of(fw::GameObjectBase* object)
{
    return object && std::strcmp(object->getTypeName(), "ProjectileWand") == 0
               ? static_cast<ProjectileWand*>(object)
               : nullptr;
}

const char* ProjectileWand::shotEffectOf(u32 type)
{
    return type == kSunWand ? "fx/fx_sunwand" : type == kGnomeWand ? "fx/fx_gnomewand" : nullptr;
}

s32 ProjectileWand::shotBehaviorOf(u32 type)
{
    return type == kSunWand     ? ProjectileBehavior_Sun::kBehaviorId
           : type == kGnomeWand ? WandBehavior_Gnome::kBehaviorId
                                : 0;
}

bool ProjectileWand::wristPlacement(fw::GameObjectBase* object, Vec3& at, Quat& turn)
{
    const ZUvoCritter* body = object ? object->getCritter() : nullptr;
    if (!body)
        return false;
    // Position and rotation start as the body's own and are handed to the bone lookup to
    // overwrite, so both hold defined values before the side axis is taken.
    Vec3 wrist = body->getPosition();
    Quat wristTurn = body->getOrientation();
    boneWorldTransform(body, kWristBone, wrist, &wristTurn);
    Vec3 side;
    quatAxisX(side, wristTurn);
    at = wrist + side * kWristOffset;
    turn = wristTurn;
    return true;
}

ProjectileWand* ProjectileWand::spawn(u32 type, fw::GameObjectBase* holderObject)
{
    if (!holderObject || !holderObject->getCritter())
        return nullptr;
    Vec3 at;
    Quat turn;
    // The result can be ignored because the holder's body was checked above, and a missing body is
    // the one case in which wristPlacement fails.
    wristPlacement(holderObject, at, turn);

    fw::GameObjectInitData record;
    record.typeId = kTypeId;
    record.position = at;
    record.orientation = turn;
    record.cell = holderObject->getCell();
    ProjectileWand* wand =
        of(GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr));
    if (!wand)
        return nullptr;
    wand->cellId = cellIdOf(holderObject->getCell());
    wand->scale = 1.0f;
    wand->setPlacement(at, turn, holderObject->getCell());
    wand->effectActive = true;
    if (type == kSunWand || type == kGnomeWand)
        wand->startEffect(kWandEffect, nullptr);
    // The constructor knows neither type nor holder, so they are written here. With charges at 0
    // the wand fires without limit; a caller who wants a limit sets it after spawn.
    wand->wandType = type;
    wand->holder.set(holderObject);
    wand->charges = 0;
    wand->projectileLifetime = kLifetime;
    wand->hitRadius = kHitRadius;
    if (AttackerObject* attacker = combat::attackerOf(holderObject))
        attacker->wand.set(wand);
    return wand;
}

void ProjectileWand::update(f32 dt)
{
    (void)dt;
    // Runs first so that a spent wand goes on the first update that finds no shot left; the test
    // below then keeps a spent wand from following the wrist.
    deleteOnceShotsEnd();
    fw::GameObjectBase* object = holder.target();
    if (spent || !object || !GameObject::kindOf(object, GameObjectKind::Combat))
        return;
    Vec3 at;
    Quat turn;
    if (wristPlacement(object, at, turn))
        setPlacement(at, turn, object->getCell());
}

void ProjectileWand::fire()
{
    // A shot reads its holder's rotation, attacker and cell: without a holder there is none.
    if (!holder.target() || pendingDelete || spent)
        return;
    // An id of 0 means the type has no shot and skips the start. The effect name travels as the
    // command's string, and the shot's constructor reads it back.
    if (const s32 behaviorId = shotBehaviorOf(wandType)) {
        BehaviorCommand command(behaviorId, nullptr, 1);
        command.addString(shotEffectOf(wandType));
        startBehavior(command);
    }
    // The last shot is a behaviour of the wand: the spent wand goes once that shot has ended.
    if (charges > 0 && --charges == 0) {
        // With charges at 3 the calls leave 2, 1 and 0, and the third one gets here. A count that
        // is already 0 does not enter, which is what makes 0 unlimited.
        releaseEffect();
        spent = true;
        // Deletes at once when no shot behaviour is running; otherwise update repeats the test
        // until the shot has ended.
        deleteOnceShotsEnd();
    }
}

void ProjectileWand::deleteOnceShotsEnd()
{
    if (spent && !pendingDelete && countById(ProjectileBehavior_Sun::kBehaviorId) == 0 &&
        countById(WandBehavior_Gnome::kBehaviorId) == 0)
        GameObjectManager::instance().deleteObject(this);
}

// A new kind of shot needs a branch here, an id in shotBehaviorOf and a count in
// deleteOnceShotsEnd, or the wand could be deleted while that shot still flies.
bool ProjectileWand::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id == ProjectileBehavior_Sun::kBehaviorId) {
        behavior = new ProjectileBehavior_Sun(command, this);
        return true;
    }
    if (command.id == WandBehavior_Gnome::kBehaviorId) {
        behavior = new WandBehavior_Gnome(command, this);
        return true;
    }
    return GOBEffect::createBehavior(command, behavior);
}

// ---- the shots ----

ProjectileBehavior_Base::ProjectileBehavior_Base(BehaviorCommand& command, ProjectileWand* wand)
    : GameObjectBehavior(command, wand), overlapList(createBodyList())
{
    owner.set(wand);
    std::string effectName;
    command.readString(effectName);

    fw::GameObjectBase* holder = wand ? wand->holder.target() : nullptr;
    const Quat holderTurn = holder ? holder->getOrientation() : kQuatIdentity;
    mover.start(nullptr, KM_COLLIDE);
    if (wand)
        wand->getPosition(mover.position);
    // Both ends of the sweep start at the wand, so no stretch from some other point to the wand
    // can be tested for hits.
    mover.previousPosition = mover.position;
    mover.orientation = holderTurn;
    mover.acceleration = {0.0f, 0.0f, 0.0f};

    if (AttackerObject* attacker = combat::attackerOf(holder)) {
        Vec3 forward;
        quatAxisY(forward, holderTurn);
        if (CombatTarget* found = findAutoTarget(forward, combatGlobals().tuning, *attacker,
                                                 combat::positionOf(holder), kTargetRange))
            target.set(found->getOwner());
        // Dropping z before normalizing keeps the launch level and at full speed: a forward of (0,
        // 0.8, 0.6) becomes (0, 1, 0) and then 6.5 units per second along y.
        mover.velocity = normalizedOrZero({forward.x, forward.y, 0.0f}) * kSpeed;
    }

    effect.place(mover.position, mover.orientation, 1.0f, cellIdOf(holder ? holder->getCell() : nullptr));
    effect.play(effectName.c_str(), 0, nullptr);
}

ProjectileBehavior_Base::~ProjectileBehavior_Base()
{
    releaseBodyList(overlapList);
    effect.stop();
    target.reset();
}

f32 ProjectileBehavior_Base::turnGain(f32 offTarget)
{
    // The share s runs from 0 to 1 over kTurnTime and blends 0.1 and 0.5 of the speed. After 1.5
    // seconds s is 0.5, so the gain is (0.25 + 0.05) * 6.5 = 1.95.
    const f32 s = std::min(offTarget / kTurnTime, 1.0f);
    return (0.5f * s + 0.1f * (1.0f - s)) * kSpeed;
}

void ProjectileBehavior_Base::end()
{
    effect.stop();
    finish();
}

// The shot moves first and the stretch just flown is tested second, so a hit ends the flight
// before the effect is moved or the lifetime is compared. A shot whose effect is not placed
// finishes at once.
void ProjectileBehavior_Base::update(f32 elapsed)
{
    if (!effect.placed) {
        finish();
        return;
    }
    flightTime += elapsed;
    steer(elapsed);
    if (checkHits()) {
        end();
        return;
    }
    effect.setTransform(mover.position, mover.orientation, 1.0f);
    // If the wand is gone, the default lifetime still brings the flight to an end.
    const ProjectileWand* wand = ProjectileWand::of(owner.target());
    const f32 lifetime = wand ? wand->projectileLifetime : ProjectileWand::kLifetime;
    if (flightTime >= lifetime)
        end();
}

void ProjectileBehavior_Base::steer(f32 dt)
{
    // A target that has died or vanished is no longer followed: the steering leaves the velocity
    // as it was and the mover carries the shot on.
    CombatTarget* goal = combatTargetOf(target.target());
    if (goal && !goal->isDead()) {
        const Vec3 v = normalizedOrZero(mover.velocity);
        const Vec3 t = normalizedOrZero(combat::positionOf(goal->getOwner()) - mover.position);
        if (vec3LengthSq(t) > 0.0f)
            quatFromDirection(mover.orientation, t, 0.0f);
        // Rounding can take the dot product of two unit vectors past 1.
        if (clampedAcos(vec3Dot(v, t)) < kOnTargetAngle)
            offTargetTime = 0.0f;
        else
            offTargetTime += dt;
        Vec3 forward;
        quatAxisY(forward, mover.orientation);
        // The gain is added once per call towards the goal and the sum is cut back to kSpeed, so
        // repeated gains bend the path instead of speeding the shot up.
        mover.velocity = mover.velocity + forward * turnGain(offTargetTime);
        if (vec3LengthSq(mover.velocity) > kSpeed * kSpeed)
            mover.velocity = vec3Normalized(mover.velocity) * kSpeed;
    }
    f32 step = dt;
    mover.update(step);
}

bool ProjectileBehavior_Base::checkHits()
{
    const ProjectileWand* wand = ProjectileWand::of(owner.target());
    fw::GameObjectBase* holder = wand ? wand->holder.target() : nullptr;
    // The holder is passed to the target collection and supplies the attacker of the record.
    // Without it the shot strikes nothing and flies until its lifetime is over.
    if (!holder)
        return false;
    if (mover.wallContact)
        return true;
    if (!overlapList)
        return false;
    // The list is reused from step to step, so the old entries are cleared before the query fills
    // it.
    overlapList->count = 0;
    // The sweep from the previous to the current position covers the whole step, so a thin body
    // between the two is not jumped over.
    if (!overlapSphereOrCapsule(mover.previousPosition, mover.position, wand->hitRadius, overlapList))
        return false;
    std::vector<SweptTarget> found;
    collectCombatTargets(found, *overlapList, collisionOwnerOf(holder));
    AttackerObject* attacker = combat::attackerOf(holder);
    const CombatAttackData* attack = shotAttackOf(wand->wandType);
    bool delivered = false;
    // Several bodies in the sweep can belong to one target; this list keeps such a target from
    // being struck more than once.
    std::vector<const CombatTarget*> struckOnce;
    for (const SweptTarget& swept : found) {
        CombatTarget* struck = swept.target;
        if (!struck || std::find(struckOnce.begin(), struckOnce.end(), struck) != struckOnce.end() ||
            !struck->isTargetable())
            continue;
        struckOnce.push_back(struck);
        const Vec3 at = combat::positionOf(struck->getOwner());
        HitRecord record;
        record.hitId = nextHitId();
        record.attack = attack;
        record.attacker = attacker;
        record.target = struck;
        // facing points from the target to the shot and is level, while hitDirection below points
        // from the shot to the target. With the target at the origin and the shot at (2, 0, 1),
        // facing is (1, 0).
        const Vec3 facing = normalizedOrZero({mover.position.x - at.x, mover.position.y - at.y, 0.0f});
        record.facing[0] = facing.x;
        record.facing[1] = facing.y;
        // The copies read three floats from x onward, so x, y and z must stay adjacent in Vec3.
        std::copy(&mover.velocity.x, &mover.velocity.x + 3, record.knockback);
        std::copy(&mover.position.x, &mover.position.x + 3, record.hitPoint);
        const Vec3 along = normalizedOrZero(at - mover.position);
        std::copy(&along.x, &along.x + 3, record.hitDirection);
        record.ranged = 1;
        record.rangedKind = 0;
        struck->deliverHit(record);
        delivered = true;
    }
    return delivered;
}

namespace wandHooks {

void fireWand(fw::GameObjectBase* wand)
{
    if (ProjectileWand* held = ProjectileWand::of(wand))
        held->fire();
}

} // namespace wandHooks
