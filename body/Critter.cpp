/*
 * Runs a character's body, control and physics frame together, and picks the clips and sound
 * scripts it plays. ZUvoCritter does this with one species; Critter adds a base species whose
 * clips stand in for those its own species lacks, footstep scripts and a default effect. Setup
 * creates the body instance, then the control, then the physics frame, and each tick steps the
 * animation, the control and the touches in that order. currentAnimIndex holds the index last
 * requested on each channel and decides whether a request is ignored or keeps its phase. The owner
 * query and control maker are hooks shared by the whole program, and the control maker must be set
 * before setup for a control to exist.
 */
#include "body/Critter.h"

#include "body/BodyResource.h"
#include "body/CharacterKind.h"
#include "body/ZUvoCritterControl.h"
#include "core/Log.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "core/String.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/SceneContext.h"
#include "script/ScriptState.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <lua.hpp>

namespace {

constexpr ResourceTag kAnimationTag = makeResourceTag("banm");
constexpr int kPathCapacity = 260;
constexpr int kFallbackNameCapacity = 64;
constexpr int kSoundSetCapacity = 64;
constexpr int kScriptPathCapacity = 128;
constexpr f32 kWarpHoldValue = 1.0f;

ThingOwnerQuery ownerQuery = nullptr;
ControlMaker controlMaker = nullptr;

// Null without a maker, so a critter can end up with no control; run() and setup() allow for that.
ZUvoCritterControl* makeControl(const char* type)
{
    return controlMaker ? controlMaker(type) : nullptr;
}

[[maybe_unused]] const fw::RTTI& critterRecord = Critter::classRecord();

bool validChannel(int channel)
{
    return channel >= 0 && channel < kAnimChannels;
}

bool validIndex(int index)
{
    return index >= 0 && index < AnimNameTable::kSize;
}

// Costume species that share the animations of another one by name.
struct NamedFallback {
    // Matched against the whole species name.
    const char* costume;
    const char* base;
};
constexpr NamedFallback kNamedFallbacks[] = {
    {"lirra_funeral", "lirra_troll"},
    {"sleeping_maiden_funeral", "sleeping_maiden"},
    {"royal_chef", "royal_attendant"},
};

// The registered species of exactly that name, loaded; null when there is none.
ZUvoSpecies* loadSpecies(const char* name)
{
    // The cast gives null both for an unknown name and for a species of another class. A species
    // that is found is loaded again on each call, which refills the record its other users share.
    auto* found = dynamic_cast<ZUvoSpecies*>(findSpeciesByName(name));
    if (found)
        found->load();
    return found;
}

// The "script" field of the table the reference holds, when it is a function; else empty.
LuaRef scriptFieldOf(const LuaRef& table)
{
    lua_State* L = g_luaState;
    if (!L)
        return LuaRef();
    const int top = lua_gettop(L);
    table.push(L);
    LuaRef script;
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "script");
        scriptGetTable(L);
        if (lua_isfunction(L, -1))
            script = LuaRef::fromTop(L);
    }
    // Restores the height from entry on every path, so the pushes above need no matching pops.
    lua_settop(L, top);
    return script;
}

} // namespace

// ZUvoCritter

ZUvoCritter::ZUvoCritter(const AnimatedThingInit& init) : AnimatedThing(init) {}

ZUvoCritter::~ZUvoCritter()
{
    // The critter owns both objects. The pointers are nulled because the base destructor still
    // runs after this body.
    delete physicsFrame;
    physicsFrame = nullptr;
    delete control;
    control = nullptr;
}

const fw::RTTI& ZUvoCritter::classRecord()
{
    static const fw::RTTI record("ZUvoCritter", nullptr);
    return record;
}

const fw::RTTI& ZUvoCritter::getClassRecord() const
{
    return classRecord();
}

void ZUvoCritter::setOwnerQuery(ThingOwnerQuery query)
{
    ownerQuery = query;
}

ThingOwnerQuery ZUvoCritter::getOwnerQuery()
{
    return ownerQuery;
}

void ZUvoCritter::setControlMaker(ControlMaker maker)
{
    controlMaker = maker;
}

ControlMaker ZUvoCritter::getControlMaker()
{
    return controlMaker;
}

bool ZUvoCritter::findOwner(fw::GameObjectBase*& ownerOut, s32& idOut) const
{
    ownerOut = nullptr;
    idOut = -1;
    if (ownerQuery && ownerQuery(this, ownerOut, idOut))
        return true;
    // Reset again because a query that answers false may already have written to the outputs.
    ownerOut = nullptr;
    idOut = -1;
    return false;
}

s32 ZUvoCritter::owningObjectId() const
{
    fw::GameObjectBase* owner = nullptr;
    s32 id = -1;
    // Gives 0 for no owner, where findOwner() reports -1.
    return findOwner(owner, id) ? id : 0;
}

void ZUvoCritter::run()
{
    AnimatedThing::run();
    // The control gets the length of one tick, or 0 seconds when there is no scheduler. Touches
    // come last, so they use the position left by the steps before.
    if (control)
        control->update(Task::scheduler ? Task::scheduler->secondsPerTick : 0.0f);
    updateTouches();
}

void ZUvoCritter::setOrigin(const Vec3& at, const Quat& q)
{
    AnimatedThing::setOrigin(at, q);
    // Moves the physics frame along with the thing, so the two do not disagree about where the
    // critter stands.
    if (physicsFrame)
        physicsFrame->teleport(at, q);
}

void ZUvoCritter::setup(const AnimatedThingInit&)
{
    if (species) {
        scale = species->scale;
        updateBounds();
        // A species whose body was not found still gets its control and physics frame, just no
        // body instance.
        if (species->body)
            create(0, static_cast<const BodyResource*>(species->body), -1, nullptr);
        control = makeControl(species->controlType);
        // An unknown type falls back to the default control. That can be null too, hence the
        // second check before attaching.
        if (!control) {
            logPrintf("Unkown Control Type! Set controltype in character.lua for %s\n", species->name);
            control = makeControl(kFallbackControlType);
        }
        if (control) {
            control->attach(this);
            control->stop();
        }
    }
    physicsFrame = createPhysicsFrame();
    if (physicsFrame) {
        // A copy, because the owner is set per critter while the species record is shared. Without
        // a species the default settings are used, so the frame is still set up.
        PhysicsFrameSettings settings = species ? species->physics : PhysicsFrameSettings{};
        settings.owner = this;
        physicsFrame->initFromSettings(settings);
        physicsFrame->setHoldValue(kSetupHoldValue);
    }
}

PhysicsFrame* ZUvoCritter::createPhysicsFrame()
{
    return new PhysicsFrame();
}

void ZUvoCritter::updateTouches()
{
    const SceneContext* scene = sceneContext();
    if (scene && scene->collisionTree)
        zym::sumInfluences(*scene->collisionTree, position, this, nullptr, true);
}

bool ZUvoCritter::tableHolds(const ZUvoSpecies* from, int index) const
{
    // The size check also covers a species whose table is still empty because it was never loaded.
    return from && index >= 0 && std::size_t(index) < from->anims.size() && from->anims[index].animation;
}

bool ZUvoCritter::hasAnim(int index) const
{
    return tableHolds(species, index);
}

void ZUvoCritter::setChannelAnimation(const Animation* animation, u32 flags, const u8* boneMask, int channel)
{
    if (!validChannel(channel))
        return;
    // A clip given by pointer has no index, so 0 is recorded, even when the clip is null. A later
    // looped request for the channel's former nonzero index is then not mistaken for one already
    // running.
    currentAnimIndex[channel] = 0;
    if (!animation)
        return;
    playAnim(animation, flags, channel);
    setChannelBoneMask(channel, boneMask);
    lastPlayFlags = flags;
}

// Reads the channel's current index and time, so it must be called before either changes. When one
// loop replaces another of the same sync group at phase 0.4, the new one continues from 0.4;
// otherwise the phase is 0.
bool ZUvoCritter::keepsPhase(int channel, int index, u32 flags, f32& phaseOut) const
{
    phaseOut = 0.0f;
    if (!(flags & PLAY_LOOP) || !AnimNameTable::sameSyncGroup(currentAnimIndex[channel], index))
        return false;
    phaseOut = getNormalizedTime(0, channel);
    return true;
}

void ZUvoCritter::playAnimIndex(int index, u32 flags, const u8* boneMask, int channel)
{
    if (!validIndex(index) || !validChannel(channel))
        return;
    // Repeating a looped index leaves it running undisturbed, so callers may ask for it each tick.
    // Without the loop flag the same index starts again.
    if ((flags & PLAY_LOOP) && currentAnimIndex[channel] == index)
        return;
    f32 phase = 0.0f;
    const bool keepPhase = keepsPhase(channel, index, flags, phase);
    // Set only after keepsPhase() has compared the old index with the new one.
    currentAnimIndex[channel] = index;
    const Animation* clip = species ? species->animation(index) : nullptr;
    if (!clip)
        return;
    playAnim(clip, flags, channel);
    setChannelBoneMask(channel, boneMask);
    // Every caller plays indices on channel 0, whose phase is the one kept.
    if (keepPhase)
        setNormalizedTimeAll(0, phase);
    lastPlayFlags = flags;
    setAnimScriptByIndex(index, clip);
}

// Looks for a function at anim_sound_effects.<resourceName>.<name>.script in the Lua globals. When
// any step is missing it returns without touching the script already set.
void ZUvoCritter::setAnimScriptByName(const char* name, const Animation*)
{
    if (!name || !species)
        return;
    if (!g_luaState)
        return;
    char soundSet[kSoundSetCapacity];
    strlcpy(soundSet, sizeof soundSet, species->resourceName);
    char path[kScriptPathCapacity];
    std::snprintf(path, sizeof path, "anim_sound_effects.%s.%s", soundSet, name);
    LuaRef table;
    table.setGlobals();
    if (!table.descend(path))
        return;
    LuaRef script = scriptFieldOf(table);
    if (!script.empty())
        setAnimScript(script);
}

void ZUvoCritter::setAnimScriptByIndex(int index, const Animation* animation)
{
    // Set before the lookup, so the start is flagged even for an animation that has no script.
    animStarted = true;
    setAnimScriptByName(AnimNameTable::name(index), animation);
}

void ZUvoCritter::sendPositionEvent(zym::Thing* object, const Vec3& at, f32 value)
{
    if (!object)
        return;
    // The value rides in the last word of the event's sum.
    zym::InfluenceSum sum;
    sum.reset();
    // Carries the float's bits, not its rounded value: 1.0 travels as 0x3f800000, and the receiver
    // must cast it back the same way.
    sum.word = std::bit_cast<u32>(value);
    // The event points to the local sum, so a receiver must not keep that pointer after the call
    // returns.
    zym::ThingEvent event{zym::kThingEventInfluence, this, at, &sum};
    object->notifyOwner(event);
}

void ZUvoCritter::warpTo(const Vec3& at, const Quat& q, zym::Cell* cell)
{
    // The move goes through the physics frame alone; without one the call does nothing.
    if (!physicsFrame)
        return;
    physicsFrame->setTransform(at, q, cell);
    physicsFrame->setHoldValue(kWarpHoldValue);
}

void ZUvoCritter::getHeadPlacement(f32 out[7]) const
{
    zym::Placement placement;
    getPlacement(placement);
    // The position comes from the placement but the rotation from the critter's own orientation,
    // stored as x, y, z, w.
    out[0] = placement.position.x;
    out[1] = placement.position.y;
    out[2] = placement.position.z;
    out[3] = orientation.x;
    out[4] = orientation.y;
    out[5] = orientation.z;
    out[6] = orientation.w;
}

f32 ZUvoCritter::getBoundingRadius() const
{
    return species ? species->boundRadius : 1.0f;
}

PhysicsFrame* ZUvoCritter::getPhysicsFrame() const
{
    return physicsFrame;
}

Vec3& ZUvoCritter::getCharacterMarkerPosition(Vec3& out, const ZUvoCritter& character, const char* markerName,
                                              const Matrix44* world)
{
    // Declared outside the block because world may point to it until the final transform.
    Matrix44 own;
    if (!world) {
        mat44FromQuatTranslation(own, character.position, character.orientation);
        world = &own;
    }
    f32 local[3] = {0.0f, 0.0f, 0.0f};
    for (BodyInstanceNode* node = character.first(); node; node = character.nextOf(node)) {
        BodyInstance& instance = node->instance;
        // Only the first instance with bones is asked. If there is none, local stays at zero and
        // the result is the world matrix's translation.
        if (instance.resource && instance.boneCount() > 0) {
            instance.markerPosition(markerName, local);
            break;
        }
    }
    transformPoint3(out, *world, {local[0], local[1], local[2]});
    return out;
}

// The owner's list of weak references

void CritterOwnerLink::link(CritterOwnerLink** listHead, fw::GameObjectBase* object)
{
    // Leaves the former list first, so a link is never in two lists. A null list head then simply
    // leaves it unlinked.
    unlink();
    if (!listHead)
        return;
    head = listHead;
    owner = object;
    next = *listHead;
    *listHead = this;
}

void CritterOwnerLink::unlink()
{
    // Walks the addresses of the pointers, so the first node needs no special case: removing B
    // from A, B, C makes A's next point to C. The fields are cleared afterwards, so a second call
    // does nothing.
    if (head)
        for (CritterOwnerLink** at = head; *at; at = &(*at)->next)
            if (*at == this) {
                *at = next;
                break;
            }
    head = nullptr;
    next = nullptr;
    owner = nullptr;
}

// Critter

const fw::RTTI& Critter::classRecord()
{
    static const fw::RTTI record("Critter", "ZUvoCritter");
    return record;
}

const fw::RTTI& Critter::getClassRecord() const
{
    return classRecord();
}

Critter::Critter(const AnimatedThingInit& init) : ZUvoCritter(init)
{
    // Both lookups depend on the species, which the base constructor must have set by now.
    findBaseSpecies();
    findFootstepScripts();
}

Critter::~Critter()
{
    if (!defaultEffect.isNull()) {
        defaultEffect.requestUnload(false);
        defaultEffect.release();
    }
    footstepRight.clear();
    footstepLeft.clear();
    // The owner's list points into this object, so the link has to leave it before the memory
    // goes.
    variantOwnerLink.unlink();
}

void Critter::findBaseSpecies()
{
    const char* name = species ? species->name : "";
    const std::size_t length = std::strlen(name);
    // A name ending in 2 to 9 borrows from the variant ending in 1: "guard_3" looks for "guard_1".
    // If that is not registered, the rules below still get their turn.
    if (length > 0 && name[length - 1] >= '2' && name[length - 1] <= '9') {
        char numbered[kFallbackNameCapacity];
        strlcpy(numbered, sizeof numbered, name);
        numbered[std::strlen(numbered) - 1] = '1';
        baseSpecies = loadSpecies(numbered);
    }
    if (baseSpecies)
        return;
    if (std::strncmp(name, "brolk_", 6) == 0) {
        // Returns whether or not the species was found, so the base can stay null.
        baseSpecies = loadSpecies("brolk_troll");
        return;
    }
    for (const NamedFallback& fallback : kNamedFallbacks)
        if (std::strcmp(name, fallback.costume) == 0) {
            baseSpecies = loadSpecies(fallback.base);
            return;
        }
}

void Critter::findFootstepScripts()
{
    if (!g_luaState || !species)
        return;
    LuaRef table;
    table.setGlobals();
    if (table.descend("anim_sound_effects"))
        table.descend(species->name);
    // Each side descends from its own copy, so the step into the left entry does not affect the
    // right one.
    LuaRef left(table);
    left.descend("FOOTSTEP_LEFT");
    LuaRef right(table);
    right.descend("FOOTSTEP_RIGHT");
    footstepLeft = scriptFieldOf(left);
    footstepRight = scriptFieldOf(right);
}

void Critter::run()
{
    ZUvoCritter::run();
    // Runs after the critter's own step, so the effect follows where this tick left it.
    followDefaultEffect();
}

const Animation* Critter::findUnder(const ZUvoSpecies* from, const char* name) const
{
    if (!from)
        return nullptr;
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "characters/%s/%s", from->resourceName, name);
    return static_cast<const Animation*>(ResourceManager::find(path, kAnimationTag));
}

const Animation* Critter::findAnimation(const char* name) const
{
    if (!name)
        return nullptr;
    // A clip registered under the bare name wins over the species' own, which wins over the base
    // species'.
    if (const void* found = ResourceManager::find(name, kAnimationTag))
        return static_cast<const Animation*>(found);
    if (const Animation* own = findUnder(species, name))
        return own;
    return findUnder(baseSpecies, name);
}

namespace {

// The first index of the table holding the clip; -1 when none does.
s32 indexIn(const ZUvoSpecies* from, const Animation* clip)
{
    if (!from)
        return -1;
    for (std::size_t i = 0; i < from->anims.size(); ++i)
        if (from->anims[i].animation == clip)
            return s32(i);
    return -1;
}

} // namespace

// Returns 0 for a null name or when no clip is found, but -1 when a clip exists and the table
// searched does not hold it. A borrowed clip is looked up in the base species' table, the others
// in the critter's own.
s32 Critter::findAnimIndex(const char* name) const
{
    if (!name)
        return 0;
    if (const void* found = ResourceManager::find(name, kAnimationTag))
        return indexIn(species, static_cast<const Animation*>(found));
    if (const Animation* own = findUnder(species, name))
        return indexIn(species, own);
    if (const Animation* borrowed = findUnder(baseSpecies, name))
        return indexIn(baseSpecies, borrowed);
    return 0;
}

void Critter::refreshDynamicAnims()
{
    // The species records are shared by every body of their kind, which all see the new entries.
    for (int index = AnimNameTable::kFirstFree; index < AnimNameTable::kSize; ++index) {
        if (species)
            const_cast<ZUvoSpecies*>(species)->loadAnim(index);
        if (baseSpecies)
            baseSpecies->loadAnim(index);
    }
}

void Critter::setup(const AnimatedThingInit& init)
{
    ZUvoCritter::setup(init);
    createDefaultEffect();
    if (physicsFrame && species && std::strcmp(species->name, "basic_character") == 0)
        physicsFrame->addMarkerAttachment("m_body_collision");
    if (physicsFrame)
        physicsFrame->setHoldValue(kSetupHoldValue);
}

PhysicsFrame* Critter::createPhysicsFrame()
{
    // Called from the base setup, which keeps the frame; the base destructor deletes it.
    return new NavPhysicsFrame(kCritterAreaMask);
}

bool Critter::hasAnim(int index) const
{
    return tableHolds(species, index) || tableHolds(baseSpecies, index);
}

void Critter::playAnimIndex(int index, u32 flags, const u8* boneMask, int channel)
{
    if (!validIndex(index) || !validChannel(channel))
        return;
    // Without a base species there is nothing to borrow, so the normal path handles a missing clip
    // too.
    if (!baseSpecies || tableHolds(species, index)) {
        ZUvoCritter::playAnimIndex(index, flags, boneMask, channel);
        return;
    }
    // The costume lacks the animation: the base species' clip plays, from its start unless the
    // phase is kept, and the sounds and script of the channel stay as they are.
    if (currentAnimIndex[channel] == index)
        return;
    f32 phase = 0.0f;
    const bool keepPhase = keepsPhase(channel, index, flags, phase);
    currentAnimIndex[channel] = index;
    const Animation* clip = baseSpecies->animation(index);
    if (!clip)
        return;
    currentAnim[channel] = clip;
    playAnimAll(clip, flags, channel);
    setChannelBoneMask(channel, nullptr);
    setNormalizedTimeAll(0, keepPhase ? phase : 0.0f);
    lastPlayFlags = flags;
    // The script is still looked up under the critter's own species, not the one that lent the
    // clip.
    setAnimScriptByIndex(index, clip);
}

void Critter::playIdle()
{
    // Looped, so calling this while the idle is already playing does not restart it.
    playAnimIndex(AnimNameTable::kIdle, PLAY_LOOP, nullptr, 0);
}
