/*
 * Implements the props of a two-sided smashing game: bricks, targets, towers that can collapse,
 * thrown ammunition and balloons that raise a powerup event when popped. Each spawn goes through
 * spawnAs, which has the base prop built and checks its class, and then fills in side and state.
 * Contacts arrive through listeners on the physics bodies, updates advance timers and movement,
 * and results leave as game events or through the shared smash record. Objects find one another by
 * manager group and side. Listeners and cached physics entries must be dropped before the base
 * class ends the effect.
 */
#include "world/smash/GOBMultiSmash.h"

#include "camera/CameraScript.h"
#include "core/RTTI.h"
#include "core/Random.h"
#include "core/String.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/World.h"
#include "scene/EffectHandle.h"
#include "scene/SceneContext.h"
#include "world/EffectBasic.h"
#include "world/smash/GOBMultiWeapon.h"
#include "world/smash/SmashRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Filling this array calls each classRecord during static initialisation, so the records exist
// even when no prop of the class has been made. A new class needs an entry of its own.
[[maybe_unused]] const fw::RTTI* const registered[] = {
    &GOBMultiSmash_Brick::classRecord(),   &GOBMultiSmash_Target::classRecord(),
    &GOBMultiSmash_Tower::classRecord(),   &GOBMultiSmash_Ammo::classRecord(),
    &GOBMultiSmash_Powerup::classRecord(),
};

// Game event codes the props raise.
constexpr s32 kEventTargetsLeft = 3;
constexpr s32 kEventImpact = 10;
constexpr s32 kEventShotEnded = 14;
constexpr u32 kSharedViewGame = 2; // the one-player game type: no shot-end reports
constexpr s32 kBehaviorPlayDialog = 16;

// The tower's collapse watch.
constexpr f32 kDisplacedSq = 1.8225f; // 1.35 units
constexpr f32 kTiltedDot = 0.93f;     // about 21.6 degrees
// Both the floor of intactness() for a tower that has not collapsed yet and the limit it is
// compared with. A tower on the floor fails the strict comparison, so the two uses must share one
// value.
constexpr f32 kIntactAbove = 0.1f;
constexpr f32 kRecheckMin = 0.4f;
constexpr f32 kRecheckMax = 0.6f;
constexpr f32 kRiseRate = 0.5f; // of the rise per second: 2 s

// The ammunition.
constexpr f32 kEnemySpotSq = 25.0f; // within 5 units
constexpr f32 kWorldMargin = 6.0f;
constexpr f32 kEdgeCountdown = 0.1f;
constexpr f32 kHitEffectLife = 3.0f;
constexpr f32 kHitEffectFade = 1.0f;
constexpr f32 kTopHitMin = 6.5f; // a rock this far above a target tower's origin landed on it
constexpr f32 kTopHitMax = 10.5f;
// These three are factors applied to the body's own values, not new values.
constexpr f32 kStopVelocityFactor = 0.1f;
constexpr f32 kStopLinearDamping = 75.0f;
constexpr f32 kStopAngularDamping = 100.0f;
constexpr const char kGroundHit[] = "fx/fx_multi_groundhit";
constexpr const char kWallHit[] = "fx/fx_multi_wallhit";
constexpr const char kTopHitLine[] = "multiplayer_6";

// The balloon.
constexpr f32 kRiseSpeedTime = 3.0f;
// Gain in falling speed per second: 5 units per second after one second, 10 from kFallSpeedTime
// on.
constexpr f32 kFallRate = 5.0f;
constexpr f32 kFallSpeedTime = 2.0f;
constexpr f32 kDropBelowSpawn = 3.0f;
constexpr const char kPopLine[] = "multiplayer_7";
// Indexed by kind minus kFirstKind, so the names must stay in the order of the kinds. chooseKind
// returns 2 to 8, seven kinds for these seven looks.
const char* const kBalloonEffects[] = {
    "fx/fx_multi_balloon_oil",      "fx/fx_multi_balloon_tower",     "fx/fx_multi_balloon_ammo_gold",
    "fx/fx_multi_balloon_ammo_cow", "fx/fx_multi_balloon_ammo_fire", "fx/fx_multi_balloon_500",
    "fx/fx_multi_balloon_1000",
};

// Guards the per-side arrays of the smash record, which sideSpeaks indexes with the side.
bool validSide(s32 side)
{
    return side == 0 || side == 1;
}

// The side a shot of this side is aimed at; anything but side 0 shoots at side 0.
s32 otherSide(s32 side)
{
    return side == 0 ? 1 : 0;
}

Vec3 game(const phys::Vec3& v)
{
    return {v.x, v.y, v.z};
}

Quat game(const phys::Quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// Z is up in this world; comparing this axis at rest and now tells how far a piece has tilted.
Vec3 upAxis(const Quat& q)
{
    Vec3 out;
    quatAxisZ(out, q);
    return out;
}

Vec3 positionOf(const fw::GameObjectBase& object)
{
    Vec3 at;
    object.getPosition(at);
    return at;
}

u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : kNoCellId;
}

// Returns a copy of the group, so callers can delete objects or change memberships while walking
// it.
GameObjectManager::ObjectList groupMembers(s32 group)
{
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(group, members);
    return members;
}

// Every body of the prop's physics system; empty without one.
const std::vector<phys::RigidBody*>* bodiesOf(const GOBSmashable& prop)
{
    PhysicsSystemEntry* entry = prop.physicsSystem();
    return entry ? &entry->system->rigidBodies() : nullptr;
}

void attachContacts(GOBSmashable& prop, phys::CollisionListener& listener, bool& attached)
{
    // The listener test makes repeated calls harmless: a body does not get the same listener
    // twice.
    if (const auto* bodies = bodiesOf(prop))
        for (phys::RigidBody* body : *bodies)
            if (!body->hasCollisionListener(&listener))
                body->addCollisionListener(&listener);
    attached = true;
}

// Must run while the prop still has its physics system, because the bodies are found through it.
// For that reason the endEffect overrides call it before the base version.
void detachContacts(GOBSmashable& prop, phys::CollisionListener& listener, bool& attached)
{
    if (!attached)
        return;
    if (const auto* bodies = bodiesOf(prop))
        for (phys::RigidBody* body : *bodies)
            body->removeCollisionListener(&listener);
    attached = false;
}

// Out of the simulation: the bodies fixed where they are and the prop not following them, until
// the first impulse frees them.
void holdBodies(GOBSmashable& prop)
{
    PhysicsSystemEntry* entry = prop.physicsSystem();
    PhysicsWorld* world = currentPhysicsWorld();
    if (entry && world)
        world->setSystemFixed(*entry->system, true);
    prop.frozen = 1;
}

// The smashables of group 22 that own the contact's bodies; the last owner found wins.
void findOwners(const phys::ContactPointEvent& event, GOBSmashable*& a, GOBSmashable*& b)
{
    // Both results are cleared first, so a body that belongs to no smashable leaves its pointer
    // null; firstContact takes that as a hit on the ground.
    a = b = nullptr;
    for (fw::GameObjectBase* member : groupMembers(GOBSmashable::kGroupSmashables)) {
        GOBSmashable* prop = GOBSmashable::of(member);
        if (!prop)
            continue;
        if (prop->ownsBody(event.bodyA))
            a = prop;
        if (prop->ownsBody(event.bodyB))
            b = prop;
    }
}

// Two bodies of one graph (both tagged alike) make no contact worth reporting.
bool sameOwnerTag(const phys::ContactPointEvent& event)
{
    return event.bodyA->getProperty(PROPERTY_GRAPH_NODE) == event.bodyB->getProperty(PROPERTY_GRAPH_NODE);
}

// The side's castle character speaks the line; unlessSpeaking leaves one already speaking alone.
void sideSpeaks(s32 side, const char* line, bool unlessSpeaking)
{
    if (!validSide(side))
        return;
    smash::SmashRecord& record = smash::smashRecord();
    // The reference is weak: when the character has gone the line is left unspoken, as it is when
    // no narration path is found for it.
    fw::GameObjectBase* actor = record.sideActor[side].target();
    if (!actor || (unlessSpeaking && actor->firstById(kBehaviorPlayDialog)))
        return;
    const char* path = smashHost::getNarrationPath(s32(record.character[side]), line);
    if (!hasText(path))
        return;
    PlayDialogMessage message;
    setMessageText(message.soundRes, path);
    actor->handleMessage(message);
}

void raiseEvent(s32 code, s32 a = 0, s32 b = 0, const Vec3& vector = {})
{
    smashHost::GameEventArgs args;
    args.code = code;
    args.a = a;
    args.b = b;
    args.vector = vector;
    smashHost::raiseGameEvent(args);
}

EffectBasic* spawnHitEffect(const char* name, const GOBSmashable& at, const Quat& rotation, bool followSelf)
{
    return EffectBasic::spawn(name, at.getCell(), positionOf(at), kHitEffectLife, kHitEffectFade, nullptr,
                              followSelf, rotation, 1.0f);
}

// The current camera's rotation turned a quarter about Z; identity without a camera.
Quat wallHitRotation()
{
    // A quarter turn about Z is (0, 0, sin 45, cos 45) in degrees, and both parts equal the square
    // root of one half.
    const f32 half = std::sqrt(0.5f);
    const Quat turn = {0.0f, 0.0f, half, half};
    const CurrentCameraQuery query = currentCameraQuery();
    fw::GameObjectBase* camera = query ? query() : nullptr;
    // Without a camera the quarter turn alone is the result.
    if (!camera)
        return turn;
    Quat out;
    quatMultiply(out, turn, camera->getOrientation());
    return out;
}

template <class T>
T* spawnAs(s32 typeId, const char* name, const Vec3& position, const Quat& rotation, const Vec3& scale)
{
    // The prop is built by type id and only then checked against T. One of another class is
    // deleted rather than left in the world without an owner, and the caller gets null.
    GOBSmashable* prop = GOBSmashable::spawn(position, name, scale, rotation, typeId);
    T* made = dynamic_cast<T*>(prop);
    if (prop && !made)
        GameObjectManager::instance().deleteObject(prop);
    return made;
}

} // namespace

// ---- bricks ----

GOBMultiSmash_Brick::GOBMultiSmash_Brick(const ZUvoGameObjectInit& init) : GOBSmashable(init)
{
    // The prop's constructor read a placed record with the prop's own initialisation.
    if (initialised) {
        // A virtual call inside a base constructor does not reach this class's readProperties, so
        // the same extra steps are done here.
        recordPlacement(init.data.position, init.data.orientation);
        physicsEntry = physicsSystem();
    }
}

fw::GameObjectBase* GOBMultiSmash_Brick::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBMultiSmash_Brick(ZUvoGameObjectInit(*record, nullptr)) : nullptr;
}

const fw::RTTI& GOBMultiSmash_Brick::classRecord()
{
    static const fw::RTTI record("GOBMultiSmash_Brick", "GOBSmashable");
    return record;
}

GOBMultiSmash_Brick* GOBMultiSmash_Brick::of(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->asMultiBrick() : nullptr;
}

GOBMultiSmash_Brick* GOBMultiSmash_Brick::spawn(const char* definitionName, const Vec3& position,
                                                const Quat& rotation, const Vec3& scale, s32 side)
{
    // side is written after construction, so code run by the constructor or readProperties still
    // sees the default.
    auto* brick = spawnAs<GOBMultiSmash_Brick>(kTypeId, definitionName, position, rotation, scale);
    if (brick)
        brick->side = side;
    return brick;
}

GOBMultiSmash_Brick* GOBMultiSmash_Brick::spawnNamed(const char* definitionName, const Vec3& position,
                                                     const Vec3& scale, const Quat& rotation)
{
    // Scale and rotation come in the opposite order from spawn, and the side is fixed at 0.
    return spawn(definitionName, position, rotation, scale, 0);
}

void GOBMultiSmash_Brick::recordPlacement(const Vec3& position, const Quat& rotation)
{
    spawnPosition = position;
    spawnUp = upAxis(rotation);
    extraExtents = {};
}

void GOBMultiSmash_Brick::readProperties(const Vec3& position, const Quat& rotation, const Vec3& scaleValue,
                                         zym::Cell* cell)
{
    // The placement is recorded before the base reads the properties, while the physics entry is
    // looked up after it, in the state that call leaves behind.
    recordPlacement(position, rotation);
    GOBSmashable::readProperties(position, rotation, scaleValue, cell);
    physicsEntry = physicsSystem();
}

void GOBMultiSmash_Brick::endEffect()
{
    // Cleared before the base ends the effect, so getFirstBodyTransform answers false instead of
    // using an entry that may be gone.
    physicsEntry = nullptr;
    GOBSmashable::endEffect();
}

bool GOBMultiSmash_Brick::getFirstBodyTransform(Vec3& position, Quat& rotation) const
{
    if (!physicsEntry)
        return false;
    const phys::RigidBody* body = getFirstBody();
    if (!body)
        return false;
    position = game(body->position());
    rotation = game(body->rotation());
    return true;
}

// ---- targets ----

fw::GameObjectBase* GOBMultiSmash_Target::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBMultiSmash_Target(ZUvoGameObjectInit(*record, nullptr)) : nullptr;
}

const fw::RTTI& GOBMultiSmash_Target::classRecord()
{
    static const fw::RTTI record("GOBMultiSmash_Target", "GOBMultiSmash_Brick");
    return record;
}

GOBMultiSmash_Target* GOBMultiSmash_Target::spawn(const char* definitionName, const Vec3& position,
                                                  const Quat& rotation, const Vec3& scale, s32 side)
{
    auto* target = spawnAs<GOBMultiSmash_Target>(kTypeId, definitionName, position, rotation, scale);
    if (target)
        target->side = side;
    return target;
}

s32 GOBMultiSmash_Target::countLiving(s32 side)
{
    s32 living = 0;
    for (fw::GameObjectBase* member : groupMembers(kGroupSmashables)) {
        GameObject* object = GameObject::of(member);
        GOBMultiSmash_Target* other = object ? object->asMultiTarget() : nullptr;
        // Dead targets can still be in the group, so membership alone does not make a target
        // living.
        if (other && !other->target.isDead() && other->side == side)
            ++living;
    }
    return living;
}

void GOBMultiSmash_Target::die()
{
    GOBSmashable::die();
    // Counted after the base has handled the death, so the number reflects the state that call
    // gave this target. The event goes out only while a game is being played.
    const s32 remaining = countLiving(side);
    if (smash::smashRecord().isPlaying())
        raiseEvent(kEventTargetsLeft, side, remaining);
}

// ---- towers ----

GOBMultiSmash_Tower::GOBMultiSmash_Tower(const ZUvoGameObjectInit& init) : GOBMultiSmash_Brick(init)
{
    if (!initialised)
        return;
    // Reached when the base constructor has already initialised the tower; spawn does the capture
    // and the joining itself.
    indestructible = 1;
    capturePieces();
    joinTowerGroup();
}

GOBMultiSmash_Tower::~GOBMultiSmash_Tower()
{
    GameObjectManager::instance().removeFromGroup(kGroupTowers, this);
}

fw::GameObjectBase* GOBMultiSmash_Tower::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBMultiSmash_Tower(ZUvoGameObjectInit(*record, nullptr)) : nullptr;
}

const fw::RTTI& GOBMultiSmash_Tower::classRecord()
{
    static const fw::RTTI record("GOBMultiSmash_Tower", "GOBMultiSmash_Brick");
    return record;
}

GOBMultiSmash_Tower* GOBMultiSmash_Tower::spawn(const char* definitionName, const Vec3& position,
                                                const Quat& rotation, const Vec3& scale, s32 side)
{
    auto* tower = spawnAs<GOBMultiSmash_Tower>(kTypeId, definitionName, position, rotation, scale);
    if (!tower)
        return nullptr;
    tower->side = side;
    tower->isTarget = tower->fallen = tower->active = false;
    tower->checkTimer = kFirstCheck;
    tower->collapseTime = tower->riseRemaining = 0.0f;
    // Records where the pieces stand now. intactness() measures against this pose until it is
    // captured again.
    tower->capturePieces();
    tower->joinTowerGroup();
    return tower;
}

void GOBMultiSmash_Tower::joinTowerGroup()
{
    GameObjectManager& manager = GameObjectManager::instance();
    if (pendingDelete)
        return;
    // Removing first keeps the tower in the group once, even if the constructor has already added
    // it; a second entry would be counted twice by countStanding.
    manager.removeFromGroup(kGroupTowers, this);
    manager.addToGroup(kGroupTowers, this);
}

void GOBMultiSmash_Tower::readProperties(const Vec3& position, const Quat& rotation, const Vec3& scaleValue,
                                         zym::Cell* cell)
{
    GOBMultiSmash_Brick::readProperties(position, rotation, scaleValue, cell);
    // Whatever its hit points, a tower counts as dead only once it has fallen.
    if (!fallen)
        indestructible = 1;
}

void GOBMultiSmash_Tower::die()
{
    // The base handling runs in full, and then the flag is set again unless the tower is marked as
    // fallen, so a death that did not come from fall() leaves it indestructible.
    GOBSmashable::die();
    if (!fallen)
        indestructible = 1;
}

u32 GOBMultiSmash_Tower::countStanding(s32 side, bool onlyIntact)
{
    u32 standing = 0;
    for (fw::GameObjectBase* member : groupMembers(kGroupTowers)) {
        GameObject* object = GameObject::of(member);
        const GOBMultiSmash_Tower* tower = object ? object->asMultiTower() : nullptr;
        if (!tower || tower->side != side || !tower->isTarget)
            continue;
        // With one piece out of place intactness is 0.5 and the tower counts in both modes. With
        // two it is 0.1, which is not above the limit: the tower is no longer intact but still
        // stands until it has fallen.
        if (onlyIntact ? tower->intactness() > kIntactAbove : !tower->fallen)
            ++standing;
    }
    return standing;
}

void GOBMultiSmash_Tower::capturePieces()
{
    // Cleared first so that slots without a body stay invalid and are skipped later, also when
    // there is no physics system.
    for (Piece& piece : pieces)
        piece = Piece{};
    const auto* bodies = bodiesOf(*this);
    if (!bodies)
        return;
    // Piece i belongs to body i by index alone, so the order of the bodies must not change between
    // capture and check. Bodies beyond kPieces are not watched.
    for (std::size_t i = 0; i < bodies->size() && i < std::size_t(kPieces); ++i) {
        const phys::RigidBody* body = (*bodies)[i];
        pieces[i] = Piece{true, game(body->position()), upAxis(game(body->rotation()))};
    }
}

f32 GOBMultiSmash_Tower::intactness() const
{
    if (fallen)
        return 0.0f;
    int displaced = 0;
    if (const auto* bodies = bodiesOf(*this)) {
        for (std::size_t i = 0; i < bodies->size() && i < std::size_t(kPieces); ++i) {
            if (!pieces[i].valid)
                continue;
            const phys::RigidBody* body = (*bodies)[i];
            // A piece counts once, whether it has moved more than 1.35 units, tilted past the
            // limit or both.
            const bool moved = vec3LengthSq(game(body->position()) - pieces[i].restPosition) > kDisplacedSq;
            const bool tilted = vec3Dot(upAxis(game(body->rotation())), pieces[i].restUp) < kTiltedDot;
            if (moved || tilted)
                ++displaced;
        }
    }
    // Two displaced pieces give 0 only when collapseTime is full; until then 1 - 0.5 * 2 = 0 is
    // lifted to 0.1 by the clamp below. One piece gives 0.5, none gives 1.
    if (displaced >= 2 && collapseTime >= kCollapseTime)
        return 0.0f;
    return std::clamp(1.0f - 0.5f * f32(displaced), kIntactAbove, 1.0f);
}

void GOBMultiSmash_Tower::resetIntactness()
{
    // The present pose becomes the rest pose, so pieces that had shifted count as in place and the
    // collapse starts again from zero.
    capturePieces();
    collapseTime = 0.0f;
}

void GOBMultiSmash_Tower::raise()
{
    // The share of the rise still to be done. It is set before the physics check, so a tower
    // without bodies rises too; update does the lifting through rise.
    riseRemaining = 1.0f;
    PhysicsSystemEntry* entry = physicsSystem();
    PhysicsWorld* world = currentPhysicsWorld();
    if (!entry || !world)
        return;
    world->setSystemFixed(*entry->system, false);
    // Out of the world the bodies can be moved by setTransform without pushing what they pass;
    // rise puts them back at the end.
    if (entry->world)
        world->removeFromWorld(*entry);
}

void GOBMultiSmash_Tower::makeTarget()
{
    // setEffect can change the physics system behind the tower, so the cached entry is dropped
    // before it and looked up again after it.
    physicsEntry = nullptr;
    const char* look = getPropString("effectName", "");
    char targetLook[kEffectNameCapacity];
    // A look named tower becomes tower_target. A name too long for the buffer is cut at its end.
    std::snprintf(targetLook, sizeof targetLook, "%s_target", look ? look : "");
    setEffect(targetLook);
    physicsEntry = physicsSystem();
    if (pinned)
        setBodyActive(true, pinKey);
    isTarget = true;
    active = true;
}

void GOBMultiSmash_Tower::rise(f32 dt)
{
    // The lift is the share used up by this step. At 0.5 per second a step of 0.1 uses 0.05 of
    // kRiseHeight; the last step stops at 0, so the lifts add up to the full height.
    const f32 before = riseRemaining;
    riseRemaining = std::max(before - kRiseRate * dt, 0.0f);
    const Vec3 lift{0.0f, 0.0f, (before - riseRemaining) * kRiseHeight};
    setPosition(positionOf(*this) + lift);
    PhysicsSystemEntry* entry = physicsSystem();
    PhysicsWorld* world = currentPhysicsWorld();
    if (!entry || !world)
        return;
    // The bodies, out of the world, rise with the tower's look.
    for (phys::RigidBody* body : entry->system->rigidBodies())
        body->setTransform(
            phys::Transform{body->rotation(), body->position() + phys::Vec3{0.0f, 0.0f, lift.z}});
    // The exact comparison works because max returns a true 0 once the rise is used up.
    if (riseRemaining != 0.0f) {
        world->setSystemFixed(*entry->system, false);
        return;
    }
    // The rest pose is taken anew at the raised place, since against the old one the lift itself
    // could count as displacement. The bodies then return to the world, fixed.
    capturePieces();
    if (!entry->world)
        world->addToWorld(*entry);
    world->setSystemFixed(*entry->system, true);
}

void GOBMultiSmash_Tower::update(f32 dt)
{
    if (riseRemaining != 0.0f)
        rise(dt);
    // Only target towers are watched, and not while rising, when the pieces move away from their
    // recorded pose.
    if (!fallen && isTarget && riseRemaining == 0.0f) {
        checkTimer -= dt;
        if (checkTimer <= 0.0f) {
            // An intact tower waits 0.4 to 0.6 seconds for its next check. One that fails leaves
            // the timer at or below zero, so it is checked at each update and collapseTime grows
            // by dt up to kCollapseTime.
            if (intactness() > kIntactAbove) {
                checkTimer = randomRange(kRecheckMin, kRecheckMax);
            } else {
                collapseTime += dt;
                if (collapseTime >= kCollapseTime)
                    fall();
            }
        }
    }
    GOBSmashable::update(dt);
}

void GOBMultiSmash_Tower::fall()
{
    // Set first for two reasons: countStanding then leaves this tower out, and a die() that
    // follows no longer makes it indestructible.
    fallen = true;
    active = false;
    const u32 remaining = countStanding(side, false);
    if (smash::smashRecord().isPlaying())
        raiseEvent(kEventTargetsLeft, side, s32(remaining));
    endEffect();
    kill();
}

// ---- ammunition ----

void GOBMultiSmash_Ammo::Source::getWorldMatrix(Matrix44& out) const
{
    mat44FromQuatTranslation(out, positionOf(owner), owner.getOrientation());
}

void GOBMultiSmash_Ammo::Source::getCells(CellIdList& cells) const
{
    cells = cellListOf(cellIdOf(owner.getCell()));
}

GOBMultiSmash_Ammo::~GOBMultiSmash_Ammo()
{
    GameObjectManager::instance().removeFromGroup(kGroupAmmo, this);
    // The listener is a member of this object, so no body may keep a pointer to it past this
    // point.
    detachContacts(*this, contacts, contactsAttached);
}

fw::GameObjectBase* GOBMultiSmash_Ammo::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBMultiSmash_Ammo(ZUvoGameObjectInit(*record, nullptr)) : nullptr;
}

const fw::RTTI& GOBMultiSmash_Ammo::classRecord()
{
    static const fw::RTTI record("GOBMultiSmash_Ammo", "GOBSmashable");
    return record;
}

GOBMultiSmash_Ammo* GOBMultiSmash_Ammo::spawn(const Quat& rotation, s32 side, const Vec3& position,
                                              const char* definitionName, const Vec3& scale)
{
    auto* ammo = spawnAs<GOBMultiSmash_Ammo>(kTypeId, definitionName, position, rotation, scale);
    if (!ammo)
        return nullptr;
    // firstContact reads this flag: only the default rock shows the ground hit and can earn the
    // top-hit line.
    ammo->isDefaultRock = definitionName && std::strcmp(definitionName, kDefaultRock) == 0;
    ammo->launched = false;
    ammo->flightTime = 0.0f;
    ammo->contactCount = 0;
    ammo->side = side;
    // The opponent's place is looked up once, at spawn. When none is found, update skips the
    // distance test.
    ammo->hasEnemySpot = smash::findPlayerByIndex(otherSide(side), 0, ammo->enemySpot);
    holdBodies(*ammo);
    attachContacts(*ammo, ammo->contacts, ammo->contactsAttached);
    if (!ammo->pendingDelete)
        GameObjectManager::instance().addToGroup(kGroupAmmo, ammo);
    ammo->shotEndPosted = false;
    return ammo;
}

void GOBMultiSmash_Ammo::endEffect()
{
    detachContacts(*this, contacts, contactsAttached);
    GOBSmashable::endEffect();
}

void GOBMultiSmash_Ammo::postShotEnd()
{
    const smash::SmashRecord& record = smash::smashRecord();
    // Ground contact, the enemy spot and death can each end a shot; shotEndPosted lets only the
    // first of them report it.
    if (shotEndPosted || !record.shotInFlight || record.gameType == kSharedViewGame)
        return;
    shotEndPosted = true;
    raiseEvent(kEventShotEnded);
}

void GOBMultiSmash_Ammo::reachEnemySpot(const Vec3& at)
{
    // The flash and the jolt go to the side being shot at, not to the shooter's.
    const s32 struck = otherSide(side);
    smash::smashRecord().hitFlash[struck] = 1.0f;
    for (fw::GameObjectBase* member : groupMembers(GOBMultiWeapon::kGroupWeapons)) {
        GameObject* object = GameObject::of(member);
        GOBMultiWeapon* weapon = object ? object->asMultiWeapon() : nullptr;
        if (weapon && weapon->side == struck)
            weapon->jolt();
    }
    EffectBasic::spawn(kGroundHit, getCell(), at, kHitEffectLife, kHitEffectFade, nullptr, false,
                       kQuatIdentity, 1.0f);
    postShotEnd();
    GameObjectManager::instance().deleteObject(this);
}

void GOBMultiSmash_Ammo::update(f32 dt)
{
    if (launched)
        flightTime += dt;
    const Vec3 at = positionOf(*this);
    // Squares are compared, so 25 stands for 5 units: a rock 4 units away gives 16 and has
    // arrived. The return is needed because the rock has then been handed to deletion.
    if (hasEnemySpot && vec3LengthSq(at - enemySpot) < kEnemySpotSq) {
        reachEnemySpot(at);
        return;
    }
    const PhysicsWorld* physics = currentPhysicsWorld();
    if (const phys::World* world = physics ? physics->kitWorld() : nullptr) {
        const phys::Aabb& box = world->broadPhaseAabb();
        // With a box reaching to x = 100, a rock beyond x = 94 is near the edge; it is given a
        // short countdown before it can leave the space the broad phase covers.
        const bool nearEdge = at.x < box.min.x + kWorldMargin || at.y < box.min.y + kWorldMargin ||
                              at.z < box.min.z + kWorldMargin || at.x > box.max.x - kWorldMargin ||
                              at.y > box.max.y - kWorldMargin || at.z > box.max.z - kWorldMargin;
        // The countdown is only ever shortened here; one already at or below 0.1 runs on instead
        // of being restarted at each update.
        if (nearEdge && timeTillDeath > kEdgeCountdown)
            timeTillDeath = kEdgeCountdown;
    }
    if (isDead())
        postShotEnd();
    GOBSmashable::update(dt);
}

void GOBMultiSmash_Ammo::onContactAdded(phys::ContactPointEvent& event)
{
    if (!event.bodyA || !event.bodyB)
        return;
    if (++contactCount == 1)
        firstContact(event);
    // With the prop's own listener on the bodies (a throwable prop's impulse puts it there), the
    // prop's handling hears the contact from it.
    if (!listenerRegistered)
        contactPointAdded(event);
}

void GOBMultiSmash_Ammo::firstContact(phys::ContactPointEvent& event)
{
    if (sameOwnerTag(event))
        return;
    GOBSmashable* a = nullptr;
    GOBSmashable* b = nullptr;
    findOwners(event, a, b);
    const smash::SmashRecord& record = smash::smashRecord();
    const Vec3 at = positionOf(*this);
    // Two owners mean a prop was hit: the wall effect plays and the shot is not reported as ended
    // here. With one or none, the rock met the ground or other scenery and the shot is over.
    if (a && b) {
        if (EffectBasic* effect = spawnHitEffect(kWallHit, *this, wallHitRotation(), true))
            effect->parameter = record.gameType == kSharedViewGame ? 0.0f : 1.0f;
        GOBMultiSmash_Ammo* rock = a->asMultiAmmo();
        GOBMultiSmash_Tower* tower = b->asMultiTower();
        if (rock && rock->isDefaultRock && tower && tower->isTarget && tower->side == otherSide(side)) {
            // The height above the tower's origin tells a landing on top from a hit on the side: 8
            // units earns the line, 5 does not.
            const f32 above = positionOf(*rock).z - positionOf(*tower).z;
            if (above > kTopHitMin && above < kTopHitMax)
                sideSpeaks(side, kTopHitLine, true);
        }
    } else {
        if (isDefaultRock)
            spawnHitEffect(kGroundHit, *this, kQuatIdentity, false);
        postShotEnd();
    }
    // The event names the side being shot at and carries the rock's position.
    raiseEvent(kEventImpact, otherSide(side), 0, at);
    if (a == this) {
        // Scales the rock's own values: a top speed of 50 becomes 5 and a linear damping of 0.1
        // becomes 7.5. Running this again would compound the factors, so it belongs to the first
        // contact only.
        phys::RigidBody& body = *event.bodyA;
        body.setMaxLinearVelocity(body.maxLinearVelocity() * kStopVelocityFactor);
        body.setMaxAngularVelocity(body.maxAngularVelocity() * kStopVelocityFactor);
        body.setLinearDamping(body.linearDamping() * kStopLinearDamping);
        body.setAngularDamping(body.angularDamping() * kStopAngularDamping);
    }
}

// ---- balloons ----

GOBMultiSmash_Powerup::~GOBMultiSmash_Powerup()
{
    detachContacts(*this, contacts, contactsAttached);
}

fw::GameObjectBase* GOBMultiSmash_Powerup::create(const fw::GameObjectInitData* record)
{
    return record ? new GOBMultiSmash_Powerup(ZUvoGameObjectInit(*record, nullptr)) : nullptr;
}

const fw::RTTI& GOBMultiSmash_Powerup::classRecord()
{
    static const fw::RTTI record("GOBMultiSmash_Powerup", "GOBSmashable");
    return record;
}

// Maps r, from 0 to 1, to a kind through bands whose widths are the odds. The bands are tested in
// rising order, so a comparison needs only an upper bound.
s32 GOBMultiSmash_Powerup::chooseKind(u32 gameType, bool trailing, f32 r)
{
    switch (gameType) {
    case 0:
        // A trailing side gets kind 3 for r below 0.35 or above 0.5, 85 percent in all, and kind 2
        // between. For the other side 3 has 20 percent, 5 has 30 in two bands, 2 has 20, and 4 and
        // 6 have 15 each.
        if ((trailing && r > 0.5f) || r < 0.2f)
            return 3;
        if (r < 0.35f)
            return trailing ? 3 : 5;
        if (r < 0.55f)
            return 2;
        if (r < 0.7f)
            return 4;
        return r < 0.85f ? 5 : 6;
    case 1:
        // Four in ten are kind 8 for a trailing side and 7 for the other; the rest gives 10, 20,
        // 20 and 10 percent to 2, 4, 5 and 6.
        if (r < 0.4f)
            return trailing ? 8 : 7;
        if (r < 0.5f)
            return 2;
        if (r < 0.7f)
            return 4;
        return r < 0.9f ? 5 : 6;
    default:
        // Other game types ignore trailing: 30 percent kind 4, 40 percent kind 5 and 30 percent
        // kind 6.
        if (r < 0.3f)
            return 4;
        return r < 0.7f ? 5 : 6;
    }
}

const char* GOBMultiSmash_Powerup::balloonEffect(s32 kind)
{
    // The range test keeps the table index in bounds; a kind outside it has no look and gives
    // null.
    return kind >= kFirstKind && kind <= kLastKind ? kBalloonEffects[kind - kFirstKind] : nullptr;
}

GOBMultiSmash_Powerup* GOBMultiSmash_Powerup::spawn(const char* definitionName, s32 side,
                                                    const Vec3& position, const Quat& rotation,
                                                    const Vec3& scale)
{
    auto* balloon = spawnAs<GOBMultiSmash_Powerup>(kTypeId, definitionName, position, rotation, scale);
    if (!balloon)
        return nullptr;
    balloon->age = balloon->poppedTime = 0.0f;
    balloon->contactCount = 0;
    balloon->spawnPosition = position;
    balloon->side = side;
    balloon->kind =
        chooseKind(smash::smashRecord().gameType, smashHost::isSideTrailing(side), randomRange(0.0f, 1.0f));
    // The kind's look replaces whatever the definition shows.
    const char* look = balloonEffect(balloon->kind);
    // The property is changed along with the effect, so a later read of effectName agrees with the
    // look being shown.
    balloon->setPropString("effectName", look, int(std::strlen(look)));
    balloon->setEffect(look);
    // Holding and listening follow setEffect because both act on the bodies the prop has at that
    // moment.
    holdBodies(*balloon);
    attachContacts(*balloon, balloon->contacts, balloon->contactsAttached);
    return balloon;
}

void GOBMultiSmash_Powerup::endEffect()
{
    detachContacts(*this, contacts, contactsAttached);
    GOBSmashable::endEffect();
}

void GOBMultiSmash_Powerup::onContactAdded(phys::ContactPointEvent& event)
{
    ++contactCount;
    if (popped || !event.bodyA || !event.bodyB || sameOwnerTag(event))
        return;
    GOBSmashable* a = nullptr;
    GOBSmashable* b = nullptr;
    findOwners(event, a, b);
    // Only ammunition pops a balloon, and either body of the contact may be the one it owns.
    if (!(a && a->asMultiAmmo()) && !(b && b->asMultiAmmo()))
        return;
    // The contact only sets flags. pop() detaches listeners and ends the effect, which would
    // disturb the physics while it is still reporting contacts, so that is left to update. popped
    // stays set, so later contacts are ignored.
    popped = true;
    popPending = true;
}

void GOBMultiSmash_Powerup::pop()
{
    popPending = false;
    sideSpeaks(side, kPopLine, false);
    smashHost::raisePowerupEvent(side, 0, kind);
    // The balloon's own look is ended before the death effect starts, so ending the one does not
    // touch the other.
    die();
    endEffect();
    playDeathEffect(getPropString("fxDeath", nullptr));
}

void GOBMultiSmash_Powerup::update(f32 dt)
{
    // Popping first lets isDead() below see the result, so the fall can begin in this same update.
    if (popPending)
        pop();
    age += dt;
    const bool dead = isDead();
    if (dead)
        poppedTime += dt;
    Vec3 at = positionOf(*this);
    // The rising speed equals the age, at most 3 units per second: 0.5 after half a second, 3 from
    // the third second on. The falling speed is 5 times the time since the pop, at most 10.
    at.z +=
        dead ? -kFallRate * std::min(poppedTime, kFallSpeedTime) * dt : std::min(age, kRiseSpeedTime) * dt;
    setPlacement(at, getOrientation(), nullptr, false, true);
    // A balloon spawned at height 10 is deleted once it has sunk below 7, and the base update is
    // then skipped.
    if (dead && at.z < spawnPosition.z - kDropBelowSpawn) {
        GameObjectManager::instance().deleteObject(this);
        return;
    }
    GOBSmashable::update(dt);
}
