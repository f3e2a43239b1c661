/*
 * Runs the scripted character object: it gives it a body on the ground, plays animations and head
 * looks on request, and cleans up after them. A record with a definition or template is set up in
 * the constructor, while spawnAt builds the properties first and then calls setUp itself. Messages
 * start animations or choose a look target. Each update reacts to a finished animation by running
 * its script, then removes the actor or returns it to its default loop, and lateUpdate turns the
 * head. The animation helpers share animLooping with update, which tells a finished one-shot from
 * a loop.
 */
#include "world/characters/Actor.h"

#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "body/HeadLook.h"
#include "body/Ragdoll.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatKind.h"
#include "combat/CombatWorld.h"
#include "combat/IceDragonControl.h"
#include "core/Memory.h"
#include "core/RTTI.h"
#include "core/Truncate.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "scene/CellLookup.h"
#include "script/LevelScriptManager.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "world/EffectPhysics.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The ground under a new actor: from 1 above its place to 8 below; it stands 1 above the hit.
constexpr f32 kGroundRayAbove = 1.0f;
constexpr f32 kGroundRayBelow = 8.0f;
constexpr u32 kGroundRayFilter = 0x2010;
constexpr f32 kStandAboveGround = 1.0f;
// A body of this name keeps the height its record gives, even when the ray finds ground.
constexpr const char* kKeepsHeight = "dragon";
constexpr f32 kIceDragonHeight = -5.25f;
constexpr s32 kInterfaceIceDragonControl = 11;

constexpr f32 kTargetPointRise = 0.45f; // of the body's height
constexpr f32 kLookObjectRise = 0.3f;
constexpr f32 kRandomStartMax = 0.7f;
// The walking animations whose step events the body runs.
constexpr s32 kStepAnims[] = {22, 23, 65};

// Converts to radians: degrees(90) is about 1.571.
constexpr f32 degrees(f32 value)
{
    return value * 3.14159265358979f / 180.0f;
}
const HeadLookSettings kHeadLookSettings = {degrees(80.0f), degrees(90.0f), 20.0f, 25.0f,
                                            degrees(35.0f), degrees(30.0f), 0.6f};

// The fade time matters here just as zero or not zero: 0.2 and 2.0 give the same flags, and
// exactly 0 adds PLAY_IMMEDIATE.
u32 playFlags(bool loop, f32 fadeIn)
{
    return (loop ? PLAY_LOOP : PLAY_RESTART) | (fadeIn == 0.0f ? PLAY_IMMEDIATE : 0u);
}

// Objects that are not actors have no such flag and are passed over.
void keepLoopFlag(fw::GameObjectBase* object, bool loop)
{
    if (Actor* actor = Actor::of(object))
        actor->animLooping = loop ? 1 : 0;
}

[[maybe_unused]] const fw::RTTI& registered = Actor::classRecord();

} // namespace

void* Actor::operator new(std::size_t size)
{
    // The block comes from memAllocZeroed, so operator delete has to hand it back through memFree.
    return memAllocZeroed(u32(size));
}

void Actor::operator delete(void* block)
{
    memFree(block);
}

fw::GameObjectBase* Actor::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return static_cast<ComplexObject*>(new Actor(ZUvoGameObjectInit(*record, nullptr)));
}

Actor::Actor(const ZUvoGameObjectInit& init) : ComplexObject(init)
{
    const fw::GameObjectInitData& record = init.data;
    // A bare record, such as spawnAt's, is left alone here: setUp reads properties that spawnAt
    // has still to build.
    if (record.definition || record.objectTemplate)
        setUp(record);
}

Actor::~Actor()
{
    // The death script runs first, while the actor is still in its groups and holds its look
    // targets.
    const char* onDeath = getPropString("onDeath", "");
    if (onDeath && *onDeath && g_luaState)
        runLevelScript(g_luaState, onDeath);
    GameObjectManager& manager = GameObjectManager::instance();
    for (s32 group : kGroups)
        manager.removeFromGroup(group, this);
    headLook.reset();
    lookTargetObject.reset();
    lookTargetMarker.reset();
    lookTargetNode.reset();
}

const fw::RTTI& Actor::classRecord()
{
    static const fw::RTTI record("GOBActor", "ComplexObject");
    return record;
}

Actor* Actor::of(fw::GameObjectBase* object)
{
    return static_cast<Actor*>(GameObject::kindOf(object, GameObjectKind::Actor));
}

void* Actor::asKind(GameObjectKind kind)
{
    // The pointer leaves as void* and of() casts it straight back to Actor*, so it has to be an
    // Actor* here.
    return kind == GameObjectKind::Actor ? this : ComplexObject::asKind(kind);
}

bool Actor::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceTargetPoint)
        return ComplexObject::queryInterface(interfaceId, out);
    // Converted to AimTarget* before it becomes void*, since a receiver can cast back just to the
    // exact type that was stored.
    out = static_cast<AimTarget*>(&targetPoint);
    return true;
}

// Null both without a critter and for one that is not a Critter, so callers have to test the
// result.
Critter* Actor::body() const
{
    return activeCritter && fw::RTTI::isA(&activeCritter->getClassRecord(), "Critter")
               ? static_cast<Critter*>(activeCritter)
               : nullptr;
}

Actor* Actor::spawnAt(const Vec3& position, const Quat& orientation, const char* propertyDefinition)
{
    fw::GameObjectInitData record;
    record.typeId = kTypeId;
    record.secondId = -1;
    record.position = position;
    record.orientation = orientation;
    record.scale = {1.0f, 1.0f, 1.0f};
    record.cell = zym::findCellAt(position);
    fw::GameObjectBase* created =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    Actor* actor = Actor::of(created);
    if (!actor)
        return nullptr;
    // This order matters: setUp takes the body name, collision, idle and texture choices from the
    // properties built here.
    actor->buildProperties(nullptr, propertyDefinition, nullptr);
    actor->setUp(record);
    return actor;
}

// Finds the standing place, creates the body there, adjusts its physics and control, then places
// it and joins the groups. The steps after createCritter query the new body, so they cannot move
// ahead of it.
void Actor::setUp(const fw::GameObjectInitData& record)
{
    const char* resource = getPropString("resourceName", nullptr);
    std::string name = resource ? combatHost::costumeBodyName(resource) : "";
    const bool collide = getPropBool("hasPhysicsCollision", true);

    Vec3 at = record.position;
    // An actor at z = 10 casts from 11 down to 2; ground at 4 puts it at 5. With no hit, or
    // without collision, it stays at the record's position.
    if (collide) {
        RayHit hit;
        const PhysicsWorld* world = currentPhysicsWorld();
        if (world &&
            world->castRay(at + Vec3{0.0f, 0.0f, kGroundRayAbove}, at - Vec3{0.0f, 0.0f, kGroundRayBelow},
                           kGroundRayFilter, nullptr, hit) &&
            name != kKeepsHeight)
            at = hit.point + Vec3{0.0f, 0.0f, kStandAboveGround};
    }
    // Covers both a missing property and a costume lookup that gives an empty name. It follows the
    // height test, which therefore sees the name before the default is filled in.
    if (name.empty())
        name = kDefaultResource;

    Species* species = Species::create(name.c_str());
    if (species)
        species->getBody();
    CritterInitData params;
    makeCritterParams(params, record, species);
    // Replaces the record's position in the parameters, so the body is created at the height found
    // above.
    params.record.position = at;
    createCritter(params);
    Critter* critter = body();

    void* iceDragon = nullptr;
    // The body already exists at the earlier height; the new z reaches it through the place call
    // further down.
    if (queryInterface(kInterfaceIceDragonControl, iceDragon) && iceDragon) {
        at.z = kIceDragonHeight;
        static_cast<IceDragonControl*>(static_cast<ZUvoCritterControl*>(iceDragon))->setOwner(this);
    }

    PhysicsFrame* frame = critter ? critter->getPhysicsFrame() : nullptr;
    if (frame)
        frame->separationEnabled = false;

    void* control = nullptr;
    if (queryInterface(kInterfaceCombatControl, control) && control) {
        // Cast back to ZUvoCritterControl first and then down to CombatControl, because the void*
        // stands for that base pointer.
        auto* combatControl = static_cast<CombatControl*>(static_cast<ZUvoCritterControl*>(control));
        combatControl->followTurnSpeed = false;
        combatControl->fidgetsOn = getPropBool("doIdles", false);
    }

    // The property is a float cut to a whole number: 2.9 selects 2, while 0.5 becomes 0 and leaves
    // the texture unchanged.
    const s32 texture = truncateToS32(getPropFloat("texOverride", 0.0f));
    if (texture != 0 && critter)
        critter->textureVariant = texture;
    // Such an actor also skipped the ground ray, so it stays where its record put it.
    if (!collide && frame) {
        frame->characterCollisionOff = true;
        frame->kinematic = true;
    }

    // This is the animation update falls back to, so it is chosen once the body can tell whether
    // it has the idle.
    defaultAnimId = critter && critter->hasAnim(kIdleAnim) ? kIdleAnim : kFallbackDefaultAnim;
    place(at, record.orientation, nullptr);

    // An actor already marked for deletion during set-up does not join the groups.
    if (!pendingDelete) {
        GameObjectManager& manager = GameObjectManager::instance();
        for (s32 group : kGroups)
            manager.addToGroup(group, this);
    }
}

// With a cell the body is warped into it; with null it gets the new position and orientation
// alone.
void Actor::place(const Vec3& position, const Quat& orientation, zym::Cell* cell)
{
    ZUvoCritter* critter = activeCritter;
    if (!critter)
        return;
    if (cell) {
        critter->warpTo(position, orientation, cell);
        return;
    }
    critter->setPositionOrientation(position, orientation);
}

bool Actor::handleMessage(const ObjectMessage& message)
{
    // The id alone decides which struct the message is cast to, so a sender must pair each id with
    // its own type.
    switch (message.id) {
    case kPlayAnimMessage:
        return playAnimation(static_cast<const PlayAnimMessage&>(message));
    case kLookAtMessage:
        return lookAt(static_cast<const HeadLookMessage&>(message));
    default:
        return GameObject::handleMessage(message);
    }
}

bool Actor::playAnimation(const PlayAnimMessage& message)
{
    // Replaces a script still waiting from an earlier animation, which then no longer runs. An
    // empty one leaves update nothing to run.
    onAnimDoneScript.assign(message.onDone);
    Critter* critter = body();
    const Animation* animation = critter ? critter->findAnimation(message.animName) : nullptr;
    if (!animation)
        return false;
    playAnimByHandle(this, animation, message.animLoop != 0, message.animFadeInTime);
    armAnimSoundScript(message.animName);
    return true;
}

// Looks up a Lua function for the animation and hands it to the critter. For species "wolf" and
// animation "howl" it is the global anim_sound_effects.wolf.howl.script.
void Actor::armAnimSoundScript(const char* animName)
{
    lua_State* L = g_luaState;
    Critter* critter = body();
    if (!L || !critter)
        return;
    char path[256];
    std::snprintf(path, sizeof path, "anim_sound_effects.%s.%s",
                  critter->species ? critter->species->resourceName : "", animName);
    const int top = lua_gettop(L);
    // The names between the dots are plain keys: a species or an animation name may hold any
    // character but the dot.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // Each round swaps the table on top of the stack for its field, so one table remains. A part
    // runs up to the next dot, and the last part, having none, ends the loop.
    for (const char* part = path; part;) {
        const char* dot = std::strchr(part, '.');
        lua_pushlstring(L, part, dot ? std::size_t(dot - part) : std::strlen(part));
        scriptGetTable(L);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        lua_remove(L, -2);
        part = dot ? dot + 1 : nullptr;
    }
    lua_pushstring(L, "script");
    scriptGetTable(L);
    if (lua_isfunction(L, -1))
        critter->setAnimScript(LuaRef::fromTop(L));
    // Restores the caller's stack height, whatever the walk and the lookup left behind.
    lua_settop(L, top);
}

bool Actor::lookAt(const HeadLookMessage& message)
{
    // The three targets are set together on each message, and lookPoint takes the first that
    // resolves.
    lookTargetObject.set(message.targetObject);
    lookTargetMarker.set(message.targetMarker);
    lookTargetNode.set(message.targetTemplate);
    // The HeadLook is made on the first message that finds a body; later messages switch the same
    // one back on.
    if (headLook)
        headLook->enabled = true;
    else if (Critter* critter = body())
        headLook = std::make_unique<HeadLook>(kHeadLookSettings, critter);
    return true;
}

void Actor::switchHeadLookOff()
{
    // The object and its targets are kept, so another look message can resume with it.
    if (headLook)
        headLook->enabled = false;
}

void Actor::update(f32 dt)
{
    Critter* critter = body();
    const PhysicsFrame* frame = critter ? critter->getPhysicsFrame() : nullptr;
    // Leaving the world ends the actor, and the return skips animation, scripts and the base
    // update for this tick.
    if (frame && frame->outOfWorld) {
        GameObjectManager::instance().deleteObject(this);
        return;
    }
    if (critter && critter->textureVariant != -2)
        critter->applyTextureVariant();
    if (critter && critter->isAnimDone(0) && !animLooping) {
        if (!onAnimDoneScript.empty()) {
            // Copied and cleared before it runs, because the script may arm a new one on this
            // actor; clearing afterwards would lose that.
            const std::string script = onAnimDoneScript.c_str();
            onAnimDoneScript.clear();
            if (g_luaState)
                runLevelScript(g_luaState, script.c_str());
        }
        // An actor already on its default animation is left alone, so the loop is not restarted on
        // each update.
        if (critter->currentAnimIndex[0] != defaultAnimId) {
            if (removeWhenAnimDone) {
                GameObjectManager::instance().deleteObject(this);
                return;
            }
            critter->playAnimIndex(defaultAnimId, PLAY_LOOP, nullptr, 0);
            // Starts the loop somewhere in its first 70 percent, so actors that fall back together
            // need not move in step.
            critter->setNormalizedTime(0, 0, crtRandomRange(0.0f, kRandomStartMax));
        }
    }
    // The entries of kStepAnims have to stay distinct, or one match would run the footsteps twice
    // in an update.
    if (critter)
        for (s32 anim : kStepAnims)
            if (critter->currentAnimIndex[0] == anim)
                critter->updateFootsteps();
    ComplexObject::update(dt);
}

void Actor::lateUpdate(f32 dt)
{
    Critter* critter = body();
    // For its first kSettleTicks calls the actor puts its default effect's physics in the world
    // again. The count also advances without a body.
    if (physicsSettleTicks < kSettleTicks) {
        ++physicsSettleTicks;
        if (critter)
            setObjectPhysicsInWorld(critter->defaultEffect.getInstance(), true, true);
    }
    if (!headLook || !headLook->enabled || !critter)
        return;
    const BodyInstance* primary = critter->primaryInstance();
    // An active ragdoll suspends the look without disabling it, so it carries on once the ragdoll
    // leaves that state.
    if (primary && primary->ragdoll && primary->ragdoll->currentState() == RAGDOLL_ACTIVE)
        return;
    Vec3 point;
    if (lookPoint(point))
        headLook->update(point, dt);
}

bool Actor::lookPoint(Vec3& out) const
{
    if (fw::GameObjectBase* object = lookTargetObject.target()) {
        object->getPosition(out);
        out.z += kLookObjectRise;
        return true;
    }
    if (const Marker* marker = lookTargetMarker.target()) {
        out = marker->getPosition();
        return true;
    }
    if (const GameObjTempl* node = lookTargetNode.target()) {
        out = node->getPosition();
        return true;
    }
    return false;
}

bool Actor::isPlayingOtherAnim() const
{
    // Without a critter the answer is false, the same as when the default animation plays.
    return activeCritter && activeCritter->currentAnimIndex[0] != defaultAnimId;
}

void Actor::playAnimByHandle(fw::GameObjectBase* object, const Animation* animation, bool loop, f32 fadeIn)
{
    ZUvoCritter* critter = object ? object->getCritter() : nullptr;
    if (!critter)
        return;
    critter->setChannelAnimation(animation, playFlags(loop, fadeIn), nullptr, 0);
    keepLoopFlag(object, loop);
}

void Actor::TargetPoint::getAimTransform(f32 out[7])
{
    Vec3 at;
    owner.getPosition(at);
    // A body whose bounds run from z = -1 to 1 is 2 high, so the aim point rises by 0.9. Without a
    // critter it is the plain position.
    if (const ZUvoCritter* critter = owner.activeCritter)
        at.z += kTargetPointRise * (critter->bounds.max.z - critter->bounds.min.z);
    const Quat q = owner.getOrientation();
    // Position fills slots 0 to 2 and the quaternion 3 to 6, with w last.
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
    out[3] = q.x;
    out[4] = q.y;
    out[5] = q.z;
    out[6] = q.w;
}

// The counterpart of playAnimByHandle for an animation index; objects without a critter are
// ignored.
void playObjectAnim(fw::GameObjectBase* object, s32 animId, bool loop, f32 fadeIn)
{
    ZUvoCritter* critter = object ? object->getCritter() : nullptr;
    if (!critter)
        return;
    critter->playAnimIndex(animId, playFlags(loop, fadeIn), nullptr, 0);
    keepLoopFlag(object, loop);
}

fw::GameObjectBase* spawnDescentActor(const char* entryName, ZUvoCritter* body, const Vec3& position,
                                      s32 anim, f32 speed)
{
    Quat facing = kQuatIdentity;
    // Without a body to copy from, the actor keeps the identity orientation.
    if (body)
        body->getOrientation(facing);
    Actor* actor = Actor::spawnAt(position, facing, entryName);
    if (!actor)
        return nullptr;
    // Played once, not looped, because update acts on an animation's end just when animLooping is
    // 0.
    playObjectAnim(actor, anim, false, kDefaultFadeTime);
    if (ZUvoCritter* critter = actor->getCritter())
        critter->setChannelSpeed(0, 0, speed);
    // From here update deletes the actor when the animation ends. That needs an anim other than
    // defaultAnimId, since update leaves the default one alone.
    actor->removeWhenAnimDone = 1;
    return actor;
}

void installActorSpawn()
{
    // combatWorld gets a plain function pointer, so it can spawn these actors without knowing the
    // Actor class.
    combatWorld::setSpawnActor(spawnDescentActor);
}
