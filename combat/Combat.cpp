/*
 * Ties body, attacker, target and AI together into one fighting character and drives it from
 * creation to removal. The constructor reads the object's properties, lets setupCharacter() build
 * the body and fill in the statistics, then applies the property overrides and starts AI control;
 * setControlMode() and becomePlayer() hand a character to the player. updateCharacter() is the
 * per-frame path, and leaveWorld() takes the character out of its groups before deletion. The turn
 * ring, the remembered player and the serial counter are function-local statics shared by all
 * characters.
 */
#include "combat/Combat.h"

#include "body/BodyInstance.h"
#include "body/Critter.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatCharacterFreeze.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatChestOpen.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatKind.h"
#include "combat/CombatLeverPull.h"
#include "combat/CombatState.h"
#include "combat/CombatStepBehavior.h"
#include "combat/CombatTranslator.h"
#include "combat/CombatWorld.h"
#include "core/DebugOption.h"
#include "core/Log.h"
#include "core/RTTI.h"
#include "core/Truncate.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/Props.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/CharacterProxyListener.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "scene/CellLookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Calling classRecord() here builds the record while the program's statics are initialised, not at
// its first use.
[[maybe_unused]] const fw::RTTI& registered = Combat::classRecord();

constexpr const char* kDefaultCharacter = "brolk_troll";
constexpr const char* kGnomePrefix = "gnome_";
constexpr const char* kDefaultSeePlayer = "default";
constexpr f32 kSeeEverywhere = 10000.0f;

// The ground under a new character: from 1 above its place to 8 below, on the ground filter.
constexpr f32 kGroundRayAbove = 1.0f;
constexpr f32 kGroundRayBelow = 8.0f;
constexpr u32 kGroundRayFilter = 0x2010;

constexpr u32 kDefaultSide = 1;
constexpr u32 kSpecialCharacterAttribute = 7;
constexpr f32 kDustPickupRadius = 1.5f;

// The object groups a set-up character joins, and leaves on removal, in these orders.
constexpr s32 kCombatGroup = 12;
constexpr s32 kJoinGroups[] = {9, 12, 17, 8, 7};
constexpr s32 kLeaveGroups[] = {7, 9, 12, 17, 8};

constexpr s32 kMakePlayerBehavior = 40;

// The character findPlayerCombat answered last; it answers again while it keeps player control.
WeakObjectRef<fw::GameObjectBase>& knownPlayer()
{
    static WeakObjectRef<fw::GameObjectBase> player;
    return player;
}
constexpr s32 kCameraBehaviorToKill = 5;
constexpr s32 kPlatformerCameraBehavior = 30;

// The descents' actor and custom animations.
constexpr s32 kRopeActorAnim = 74;
constexpr s32 kRopeCustomAnim = 74;
constexpr s32 kBroomActorAnim = 6;
constexpr s32 kBroomCustomAnim = 77;
constexpr f32 kDescentActorSpeed = 0.25f;
constexpr u32 kDescentBlend = 5;
constexpr f32 kDescentBlendTime = 1.0f;
constexpr f32 kDescentStart = 0.2f;
constexpr f32 kSpawnEffectLifetime = 3.0f;
constexpr f32 kSpawnEffectFade = 1.0f;

// findNearestCharacter's filter bits.
constexpr u32 kFindAI = 0x1;
constexpr u32 kFindPlayer = 0x2;
constexpr u32 kFindDead = 0x4;
constexpr u32 kFindSide0 = 0x8;
constexpr u32 kFindSide1 = 0x10;
constexpr u32 kFindCharmed = 0x20;
// Starting limit of the nearest search; a character at this squared distance or beyond is not
// chosen, whatever the radius.
constexpr f32 kFarDistSq = 1.0e13f;

// The interface ids the character answers itself.
constexpr s32 kInterfaceSelf = 0;
constexpr s32 kInterfaceAim = 4;
constexpr s32 kInterfaceBodyControl = 6;

// The behaviours the character makes by id, beside those whose classes name their own.
constexpr s32 kTranslatorBehavior = 23;
constexpr s32 kTranslatorBehaviorToo = 42;
constexpr s32 kChestBehavior = 60;
constexpr s32 kPushBehavior = 61;
constexpr s32 kFreezeBehavior = 65;
// The movement behaviours stopMovement ends: removed (45, 12, 47) and cancelled (46).
constexpr s32 kNavToObjectBehavior = 45;
constexpr s32 kMoveBehavior = 12;
constexpr s32 kMoveToPointBehavior = 47;
constexpr s32 kNavToPointBehavior = 46;

constexpr u32 kSuperArmourAttribute = 6;
constexpr u32 kSuperArmourHitType = 29;
constexpr u32 kGuardMoveKind = 3;
constexpr f32 kPushRampLimit = 0.2f;
constexpr f32 kAimOffsetRate = 0.15f;
constexpr f32 kAimOffsetScale = 1.0f;

// Head of the turn ring that links the characters; null exactly while the ring is empty.
Combat*& ringCurrent()
{
    static Combat* current = nullptr;
    return current;
}

// The 16-bit counter of set-up characters; it wraps.
u16& characterSerial()
{
    static u16 serial = 0;
    return serial;
}

// The name a character is built under: the profile's costume body for it, "brolk_troll" for an
// empty or absent name.
std::string resolvedName(const char* name)
{
    if (!name || !name[0])
        name = kDefaultCharacter;
    // The result is a copy of its own, cut to 127 characters.
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "%s", combatHost::costumeBodyName(name));
    return buffer;
}

// Copies text (null: "") into a buffer of that capacity, cut to fit and terminated.
void copyName(char* to, std::size_t capacity, const char* text)
{
    std::snprintf(to, capacity, "%s", text ? text : "");
}

} // namespace

const fw::RTTI& Combat::classRecord()
{
    static const fw::RTTI record("GOBCombat", "ComplexObject");
    return record;
}

fw::GameObjectBase* Combat::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    const ZUvoGameObjectInit init(*record, nullptr);
    // Combat has several base classes; the pointer is converted through ComplexObject, the part
    // that is the game object.
    return static_cast<ComplexObject*>(new Combat(init));
}

Combat::Combat(const ZUvoGameObjectInit& init) : CombatObjectPart(init)
{
    // The ring and the attack slots come before the early return below, so a character made from a
    // bare record has them too, and the destructor can undo both without asking how it was made.
    linkIntoRing();
    attackSlots.reset(combatBrainHost::makeAttackSlots(*this));
    attackSlotIndex = -1;

    const fw::GameObjectInitData& record = init.data;
    // A record with neither source names no character to build. setupCharacter() creates its own
    // objects from such a record and then fills them in itself, so a set-up here would be done
    // twice.
    if (!record.definition && !record.objectTemplate)
        return;
    // A template placed where no named set of its type exists gives the object no set at all:
    // the character reads the template's own values then.
    if (!props && record.objectTemplate) {
        props = ZUvoGameObjectGenProps::copy(record.objectTemplate->props, nullptr);
        propsOwned = 1;
    }

    std::string name = resolvedName(getPropString("character", ""));
    const char* spawnEffect = getPropString("spawnEffect", "");
    // The effect's name is copied, and an empty one is passed on as null, which setupCharacter()
    // takes as no effect.
    const std::string effect = spawnEffect ? spawnEffect : "";
    isGnome = std::strncmp(name.c_str(), kGnomePrefix, std::strlen(kGnomePrefix)) == 0;

    setupCharacter(name.c_str(), record.position, record.orientation, this,
                   effect.empty() ? nullptr : effect.c_str());

    // The AI's statistics in this order: the species' (copied by the set-up), the object's
    // properties, the coward switch; then the brain, which rolls its flee command on them; then
    // the see-player command, whose table may retune them; last the see-everywhere switch.
    AIStats::readFromProperties(aiStats, *this);
    if (getPropBool("disableCoward", false))
        aiStats.cowardChance.set(0.0f);
    // This call makes the brain, so the leap and see-player settings below have to follow it. The
    // camera argument matters only in player mode.
    setControlMode(kControlModeAI, false);
    if (getPropBool("leapAtPlayer", false) && brain)
        brain->setLeap(true);

    // "default" names the statistics' own see-player command.
    const char* seePlayer = getPropString("seePlayerAICommand", kDefaultSeePlayer);
    // The comparison yields the species' command, or what the properties made of it. A null name
    // is stored as empty text and gives command 0.
    if (seePlayer && std::strcmp(seePlayer, kDefaultSeePlayer) == 0)
        seePlayer = aiStats.defaultSeePlayerAICommand;
    copyName(seePlayerCommand, sizeof(seePlayerCommand), seePlayer);
    if (brain)
        brain->setSeePlayerCommand(seePlayerCommandId(seePlayerCommand));

    if (getPropBool("seePlayerImmediately", false)) {
        aiStats.sightRadius.set(kSeeEverywhere);
        aiStats.hearingRadius.set(kSeeEverywhere);
    }
}

Combat::~Combat()
{
    brain.reset();
    playerContactListenerEnabled = false;

    // Only a character that goes with no hit points left is counted as a defeat; one deleted
    // alive, as at a level's end, is not. A character without a control mode is counted on neither
    // side.
    if (CombatTarget::hitPoints <= 0) {
        if (controlMode_ == kControlModeAI)
            combatHost::countEnemyDefeated(props ? getPropString("character", "") : "");
        else if (controlMode_ == kControlModePlayer)
            combatHost::countPlayerDefeat();
    }

    // A level's end frees the attack tables and the combo cache before it destroys its objects:
    // an attack under way and the move set point into them, and leaving the world ends the attack
    // (which reads both), so they are dropped first.
    if (attackDataCount() == 0) {
        AttackerObject::attack = nullptr;
        AttackerObject::moveSet = CharacterComboSet{};
    }
    // removeFromWorld() has already cleared isSetUp, so its groups and death are not handled again
    // here. The argument is false because the object is already being destroyed and must not be
    // queued for deletion.
    if (isSetUp)
        leaveWorld(false);

    freezeBehavior.reset();
    shrinkBehavior.reset();
    dustEffect.reset();
    previousDustEffect.reset();
    placementLink.reset();
    // The slot this character holds in its owner's set is given back so that another can take it.
    // This runs before the character's own set is destroyed further down.
    if (attackSlotOwner && attackSlotIndex >= 0 && attackSlotOwner->attackSlots)
        attackSlotOwner->attackSlots->release(attackSlotIndex);
    attackSlotOwner = nullptr;
    attackSlotIndex = -1;
    unlinkFromRing();
    attackSlots.reset();

    // The body and its control go with the complex object, after this part: neither may reach
    // back into the character any more.
    if (CombatControl* ctl = control())
        ctl->owner = nullptr;
    // A level's end frees the combo cache before it destroys its objects: the move set's entries
    // point into that cache, so they go before the attacker part's reset reads them.
    AttackerObject::moveSet = CharacterComboSet{};
    AttackerObject::reset();
    AttackerObject::character = nullptr;
}

// Builds a character on the given object, or on a new one when object is null. It returns null
// when the species, the object or the body cannot be made, and deletes the object on a failed body
// only if it was created here. The order matters: the body must exist before positions, listener
// and control are set, and the character data must be stored before side and hit points are worked
// out.
Combat* Combat::setupCharacter(const char* name, const Vec3& position, const Quat& orientation,
                               Combat* object, const char* spawnEffect)
{
    Vec3 at = position;
    if (PhysicsWorld* world = currentPhysicsWorld()) {
        RayHit hit;
        // For a place at z 5 the ray runs from 6 down to -3. A hit replaces the whole point;
        // without one the given place stands.
        const Vec3 from = {at.x, at.y, at.z + kGroundRayAbove};
        const Vec3 to = {at.x, at.y, at.z - kGroundRayBelow};
        if (world->castRay(from, to, kGroundRayFilter, nullptr, hit))
            at = hit.point;
    }

    const std::string used = resolvedName(name);
    Species* species = Species::create(used.c_str());
    if (!species) {
        logPrintf("setupCharacter: no species \"%s\"\n", used.c_str());
        return nullptr;
    }
    species->getBody();

    bool made = false;
    if (!object) {
        fw::GameObjectInitData record;
        record.typeId = kTypeId;
        record.position = at;
        record.orientation = orientation;
        record.scale = {1.0f, 1.0f, 1.0f};
        fw::GameObjectBase* created =
            GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
        // The created object is checked for being a Combat; when it is something else it is
        // deleted again and the set-up fails.
        object = Combat::of(created);
        if (!object) {
            if (created)
                GameObjectManager::instance().deleteObject(created);
            return nullptr;
        }
        made = true;
    }

    fw::GameObjectInitData bodyRecord;
    bodyRecord.typeId = kTypeId;
    bodyRecord.position = at;
    bodyRecord.orientation = orientation;
    bodyRecord.cell = zym::findCellAt(at);
    bodyRecord.setName(used.c_str());
    CritterInitData params;
    makeCritterParams(params, bodyRecord, species);
    object->hitListener.reset(); // a listener of an earlier body lets go of its frame first
    if (!object->createCritter(params)) {
        logPrintf("setupCharacter: no body for \"%s\"\n", used.c_str());
        if (made)
            GameObjectManager::instance().deleteObject(object->gameObject());
        return nullptr;
    }
    Critter* body = object->body();
    // The listener belongs to the frame of the body just made, so it can only be attached after
    // createCritter() has succeeded.
    if (PhysicsFrame* frame = body ? body->getPhysicsFrame() : nullptr) {
        object->hitListener = combatWorld::createHitListener(object->gameObject(), frame);
        if (object->hitListener)
            object->hitListener->attach();
    }

    // The property is read as a float and truncated, so 2.9 selects 2; 0 leaves the body's own
    // texture variant.
    const s32 texture = truncateToS32(object->getPropFloat("texOverride", 0.0f));
    if (texture != 0 && body)
        body->textureVariant = texture;

    // The ground point becomes the body's origin. With ground at 10, anchorZ 0.5 and flightHeight
    // 3, a walker stands at 9.5 and a flier at 12.5.
    at.z -= species->anchorZ;
    object->flies_ = species->flightHeight > 0.0f;
    if (object->flies_) {
        at.z += species->flightHeight;
        object->flightHeight = species->flightHeight;
    }

    // This point is also stored as the home point, from which distSqToStoredPoint() measures
    // later.
    object->setPosition(at);
    object->homePoint = at;
    object->lastPosition = at;
    object->aimOffset = {0.0f, 0.0f, 0.0f};
    object->aimOffsetTarget = {0.0f, 0.0f, 0.0f};
    object->isActivePlayer = false;
    object->groundSurface = 0;
    object->dustEffect.reset();
    object->previousDustEffect.reset();
    object->deathHandled = false;

    // The name is kept as the caller asked for it, not as the costume lookup changed it, and the
    // hero test below reads this stored name.
    copyName(object->characterName, sizeof(object->characterName), name ? name : used.c_str());

    // The species' statistics overwrite the whole set, so property overrides must be applied after
    // the set-up, as the constructor does.
    object->aiStats = species->aiStats;
    copyName(object->seePlayerCommand, sizeof(object->seePlayerCommand),
             object->aiStats.defaultSeePlayerAICommand);

    object->fairyDustFactor = combatHost::fairyBonusScale(used.c_str());
    object->damageFactor = combatHost::damageBonusScale(used.c_str());

    const CharacterData* data = CharacterData::find(used.c_str(), 0);
    object->characterData_ = data;
    // Attribute 7 is tested as bit 0x80 of the flags that CharacterData::read() gathers. Without a
    // data row the character is not special.
    object->isSpecialCharacter = data && (data->attributes & (1u << kSpecialCharacterAttribute)) != 0;
    // The counter starts full, at the threshold; updateCharacter() lets it regain up to that same
    // value.
    object->dustDamageCounter = data ? data->damagethreshhold : 0.0f;

    object->isHeroCharacter =
        std::strstr(object->characterName, "brolk") || std::strstr(object->characterName, "lirra");

    object->lookBone = nullptr;
    // "neck" is preferred and "head" is the fallback. With neither the pointer stays null, and
    // updateCharacter() leaves the aim offset alone.
    if (BodyInstance* primary = body ? body->primaryInstance() : nullptr) {
        const BonePose* bone = primary->findBone("neck");
        if (!bone)
            bone = primary->findBone("head");
        object->lookBone = bone;
    }

    // naturalSide() reads the data row stored above. Attacker and target part are given the same
    // side, as each keeps a team of its own.
    const u32 side = object->naturalSide();
    object->AttackerObject::init(object->gameObject(), body, used.c_str(), side, 0);
    object->CombatTarget::attach(object->gameObject(), used.c_str(), side);

    if (data) {
        // An hp of 1000 with a factor of 1.5 gives 1500. A hitpoint_override other than 0 replaces
        // that result and is not scaled. Without a data row the hit points are left as they were.
        s32 hitPoints = truncateToS32(f32(data->hp) * object->healthFactor(used.c_str()));
        const s32 override = truncateToS32(object->getPropFloat("hitpoint_override", 0.0f));
        if (override != 0)
            hitPoints = override;
        object->CombatTarget::maxHitPoints = hitPoints;
        object->CombatTarget::hitPoints = std::min(hitPoints, object->CombatTarget::maxHitPoints);
    }

    // The counter is raised before it is stored, so the first character gets 1; after 65535 comes
    // 0.
    object->serial = ++characterSerial();
    object->dustPouch.spillsDust = true;
    object->dustPouch.dustPickupRadius = kDustPickupRadius;
    // The body was created at the ground point, so it is moved to the corrected one here, with the
    // requested orientation. The object's own cell is used when it has one, else the cell is
    // looked up from the position.
    if (body)
        body->warpTo(at, orientation,
                     object->ComplexObject::getCell() ? object->ComplexObject::getCell()
                                                      : zym::findCellAt(at));

    // An object already marked for deletion joins no group, so searches over the groups, such as
    // findNearestCharacter(), do not meet it.
    if (!object->pendingDelete) {
        GameObjectManager& manager = GameObjectManager::instance();
        for (s32 group : kJoinGroups)
            manager.addToGroup(group, object->gameObject());
    }

    if (CombatControl* ctl = object->control()) {
        // The control reaches its character through this pointer; the destructor clears it because
        // the control outlives this part of the object.
        ctl->owner = object;
        ctl->attach(body);
        ctl->faceOrientation(orientation);
    }

    // This waits until the control is attached, because a descent puts a custom state on it.
    if (spawnEffect)
        object->startSpawnEffect(spawnEffect, orientation);

    // From here on the destructor takes the character out of the world; an object whose set-up
    // failed earlier skips that.
    object->isSetUp = true;
    object->launcher = &Combat::launchProjectile;

    // A super shield also counts as a shield, so isShieldGuarding() covers both kinds.
    object->hasShield_ = species->startWithShield || species->startWithSuperShield;
    object->hasSuperShield = species->startWithSuperShield;
    return object;
}

// Two names stand for descents, which spawn a prop actor and put the character into a custom state
// that descentDone() ends. Any other name is passed on as a basic effect at the character's
// position, with a lifetime of 3 and a fade of 1.
void Combat::startSpawnEffect(const char* spawnEffect, const Quat& orientation)
{
    Critter* critter = body();
    const Vec3 at = position();
    struct Descent {
        const char* effect;
        const char* actorEntry;
        s32 actorAnim;
        s32 customAnim;
    };
    static const Descent kDescents[] = {
        {"rope_descent", "actor_rope", kRopeActorAnim, kRopeCustomAnim},
        {"broom_descent", "actor_broom", kBroomActorAnim, kBroomCustomAnim},
    };
    for (const Descent& descent : kDescents) {
        if (std::strcmp(spawnEffect, descent.effect) != 0)
            continue;
        const Vec3 marker = critter ? critter->getPosition() : at;
        combatWorld::spawnActor(descent.actorEntry, critter, marker, descent.actorAnim, kDescentActorSpeed);
        if (CombatControl* ctl = control())
            ctl->setCustomState(&Combat::descentDone, descent.customAnim, kDescentBlend, 0.0f, kDescentStart,
                                kDescentBlendTime);
        return;
    }
    combatWorld::spawnBasicEffect(spawnEffect, getCell(), at, orientation, kSpawnEffectLifetime,
                                  kSpawnEffectFade, 1.0f);
}

// Answers true when the descent is over, which is at once when the character or its body is gone.
// While channel 0 still plays, the target flag is 1 and character collision is off; the call that
// finds the animation finished restores both before it answers.
bool Combat::descentDone(const f32*, fw::GameObjectBase* owner)
{
    Combat* character = Combat::of(owner);
    Critter* critter = character ? character->body() : nullptr;
    if (!critter)
        return true;
    PhysicsFrame* frame = critter->getPhysicsFrame();
    const bool done = critter->isAnimDone(0);
    character->CombatTarget::flag = done ? 0 : 1;
    if (frame) {
        frame->characterCollisionOff = !done;
        // The probe is asked for on each call, not just on the last one.
        frame->probeRequested = true;
    }
    return done;
}

// Matches the exact spelling, case included: "flee" gives 2, while "Flee", an empty, a null or an
// unknown name gives 0.
s32 Combat::seePlayerCommandId(const char* name)
{
    struct Row {
        const char* name;
        s32 id;
    };
    static const Row kRows[] = {
        {"standGround", 6},    {"standGroundTemporary", 7},
        {"seekAndDestroy", 1}, {"attackWhenApproached", 8},
        {"flee", 2},           {"hitAndRun", 9},
        {"groupAttack", 10},   {"projectileAttack", 11},
    };
    if (!name)
        return 0;
    for (const Row& row : kRows)
        if (std::strcmp(row.name, name) == 0)
            return row.id;
    return 0;
}

u32 Combat::naturalSide() const
{
    // A row that states no alignment has 2 from its defaults; a character with no row at all gets
    // 1.
    return characterData_ ? u32(characterData_->alignment) : kDefaultSide;
}

// Switches what drives the character. Player mode returns the control to neutral before the player
// behaviour starts, then points the camera here. AI mode makes the brain if there is none yet and
// activates it; other modes only put an existing brain to rest.
void Combat::setControlMode(const s32& mode, const bool& keepCamera)
{
    controlMode_ = mode;
    // A character made before the known player may come first now: the next question looks again.
    if (mode == kControlModePlayer)
        knownPlayer().reset();
    CombatControl* ctl = control();
    playerContactListenerEnabled = mode == kControlModePlayer;
    if (mode == kControlModePlayer) {
        if (ctl)
            ctl->returnToNeutral();
        ComplexObject::startById(kMakePlayerBehavior);
        if (Cameraman* cameraman = combatHost::cameraman()) {
            cameraman->setTarget(gameObject());
            // keepCamera spares just the camera's running behaviours; its target has already
            // changed to this character.
            if (!keepCamera) {
                cameraman->killById(kCameraBehaviorToKill);
                cameraman->startById(kPlatformerCameraBehavior);
            }
        }
    }
    if (mode == kControlModeAI) {
        // A character already in a custom animation, such as the descent setupCharacter() may have
        // started, is not put into the spawn state.
        if (getPropBool("spawnFadeIn", true) && ctl && !ctl->findStateRecord(CS_CUSTOMANIM))
            ctl->setState(CS_SPAWN);
        // The brain is made once and survives a spell of player control, so its see-player command
        // and leap setting are still there when AI control returns.
        if (!brain)
            brain.reset(combatBrainHost::makeBrain(*this));
        if (brain)
            brain->setActive(true);
    } else if (brain) {
        brain->setActive(false);
    }
}

// Gives the character to the player and moves the player's dust over from the previous one. The
// previous player must still be in the globals when its pouch is copied, so the globals are
// changed after that.
void Combat::becomePlayer(Combat* character, u32 team, bool keepFlag)
{
    if (!character)
        return;
    character->setControlMode(kControlModePlayer, keepFlag);
    character->isActivePlayer = true;
    // Both parts hold a team; findNearestCharacter() goes by the attacker's.
    character->AttackerObject::team = team;
    character->CombatTarget::team = team;
    combatHost::setPlayerBody(character->body());
    GameObjectManager::instance().player.set(character->gameObject());

    CombatGlobals& globals = combatGlobals();
    if (Combat* previous = Combat::of(globals.player.target()))
        character->dustPouch = previous->dustPouch;
    globals.player.reset();
    globals.player.set(character->gameObject());
    // This has to follow the pouch copy, which would overwrite it: with 40 in the old pouch and a
    // meter of 55, the character ends up with 55.
    character->dustPouch.fairyDust = globals.playerMeter;
}

void Combat::resetLevelCombatData()
{
    CombatAttackData::loadList("generic", 0);
    CombatAttackProperties::loadList("generic");
    CombatAttackProperties::loadList("");
}

void Combat::removeFromWorld()
{
    leaveWorld(true);
}

// Takes the character out of its groups, deletes its dust effects and runs its death if that has
// not happened yet. With queueDelete the manager is also asked to delete the object; the
// destructor passes false.
void Combat::leaveWorld(bool queueDelete)
{
    GameObjectManager& manager = GameObjectManager::instance();
    for (s32 group : kLeaveGroups)
        manager.removeFromGroup(group, gameObject());
    for (WeakObjectRef<fw::GameObjectBase>* link : {&dustEffect, &previousDustEffect}) {
        // The links are weak, so an effect that is already gone is skipped.
        if (fw::GameObjectBase* effect = link->target())
            manager.deleteObject(effect);
        link->reset();
    }
    // A character removed alive still goes through onDeath(), with the control's death state set
    // to 0 first. deathHandled keeps a death that has already run from running again.
    if (!deathHandled) {
        if (CombatControl* ctl = control())
            ctl->deathState = 0;
        onDeath(nullptr);
    }
    isSetUp = false;
    if (queueDelete)
        manager.deleteObject(gameObject());
}

// Moves the body and keeps its orientation. Without a body nothing happens, which is why
// setupCharacter() calls it only after the body is made.
void Combat::setPosition(const Vec3& position)
{
    if (Critter* critter = body())
        critter->warpTo(position, critter->getOrientation(),
                        ComplexObject::getCell() ? ComplexObject::getCell() : zym::findCellAt(position));
}

void Combat::setOrientation(const Quat& orientation)
{
    if (Critter* critter = body())
        critter->warpTo(critter->getPosition(), orientation, ComplexObject::getCell());
}

// Each character type must be admitted by its bit: 0x11 finds living AI characters of team 1. A
// team other than 0 or 1, or a character without a control mode, needs no bit. The charmed bit
// works the other way round and narrows the result to charmed characters. When none is found the
// answer is null and distSq is not written.
Combat* Combat::findNearestCharacter(const Vec3& point, u32 filter, const Combat* excluded, f32 radius,
                                     f32* distSq)
{
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kCombatGroup, group))
        return nullptr;
    Combat* best = nullptr;
    f32 bestDistSq = kFarDistSq;
    const f32 radiusSq = radius * radius;
    for (fw::GameObjectBase* object : group) {
        Combat* character = Combat::of(object);
        if (!character || character == excluded)
            continue;
        if (character->controlMode_ == kControlModeAI && !(filter & kFindAI))
            continue;
        if (character->controlMode_ == kControlModePlayer && !(filter & kFindPlayer))
            continue;
        if (character->CombatTarget::isDead() && !(filter & kFindDead))
            continue;
        if (character->AttackerObject::team == 0 && !(filter & kFindSide0))
            continue;
        if (character->AttackerObject::team == 1 && !(filter & kFindSide1))
            continue;
        if (filter & kFindCharmed) {
            const CombatControl* ctl = character->control();
            if (!ctl || !ctl->findStateRecord(CS_CHARMED))
                continue;
        }
        const f32 d = vec3LengthSq(character->position() - point);
        // Distances are compared squared, so a radius of 5 admits up to 25, the limit included. Of
        // two equally near characters the first in the group stays.
        if (d > radiusSq || d >= bestDistSq)
            continue;
        best = character;
        bestDistSq = d;
    }
    if (best && distSq)
        *distSq = bestDistSq;
    return best;
}

// The remembered character is used only while it is still in player mode. Otherwise all of the
// manager's objects are searched, not just the combat group, and the first match is remembered.
Combat* Combat::findPlayerCombat()
{
    if (Combat* known = Combat::of(knownPlayer().target());
        known && known->controlMode_ == kControlModePlayer)
        return known;
    for (fw::GameObjectBase* object : GameObjectManager::instance().objects()) {
        Combat* character = Combat::of(object);
        if (character && character->controlMode_ == kControlModePlayer) {
            knownPlayer().set(object);
            return character;
        }
    }
    return nullptr;
}

Combat* Combat::of(fw::GameObjectBase* object)
{
    return static_cast<Combat*>(GameObject::kindOf(object, GameObjectKind::Combat));
}

void* Combat::asKind(GameObjectKind kind)
{
    if (kind == GameObjectKind::Combat)
        return static_cast<void*>(this);
    return ComplexObject::asKind(kind);
}

bool Combat::queryInterface(s32 interfaceId, void*& out)
{
    // The cast to AimTarget comes before the pointer turns into void, because that base may lie at
    // another address than the object itself.
    if (interfaceId == kInterfaceAim) {
        out = static_cast<AimTarget*>(this);
        return true;
    }
    if (interfaceId == kInterfaceBodyControl) {
        Critter* critter = body();
        ZUvoCritterControl* ctl = critter ? critter->control : nullptr;
        ZUvoBipedControl* biped = ctl ? ctl->asBipedControl() : nullptr;
        // A biped control is handed out in its biped form, any other control as it is. Without a
        // body or control, out becomes null and the answer is false.
        out = biped ? static_cast<void*>(biped) : static_cast<void*>(ctl);
        return out != nullptr;
    }
    return ComplexObject::queryInterface(interfaceId, out);
}

// Unlike queryInterface() this does not ask the base class: ids other than the two below give
// false and leave out untouched.
bool Combat::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId == kInterfaceAim) {
        out = static_cast<AimTarget*>(this);
        return true;
    }
    if (interfaceId == kInterfaceSelf) {
        out = gameObject();
        return true;
    }
    return false;
}

Critter* Combat::body() const
{
    return reinterpret_cast<Critter*>(getCritter());
}

CombatControl* Combat::control() const
{
    return combat::combatControlOf(const_cast<ComplexObject*>(static_cast<const ComplexObject*>(this)));
}

Vec3 Combat::position() const
{
    Vec3 out;
    ComplexObject::getPosition(out);
    return out;
}

// Puts the character just before the current one, so its turn comes last: with A current and B
// after it, adding C gives A, B, C and then A again. The first character is linked to itself.
void Combat::linkIntoRing()
{
    Combat*& current = ringCurrent();
    if (!current) {
        ringNext = ringPrev = this;
        current = this;
        return;
    }
    ringNext = current;
    ringPrev = current->ringPrev;
    ringPrev->ringNext = this;
    current->ringPrev = this;
}

void Combat::unlinkFromRing()
{
    Combat*& current = ringCurrent();
    // A null link marks a character outside the ring, so unlinking twice does no harm.
    if (!ringNext)
        return;
    if (ringNext == this) {
        current = nullptr;
    } else {
        // The turn passes to the next character, so that the ring's head does not point at one
        // that has left.
        if (current == this)
            current = ringNext;
        ringPrev->ringNext = ringNext;
        ringNext->ringPrev = ringPrev;
    }
    ringNext = ringPrev = nullptr;
}

Combat* Combat::currentTurn()
{
    return ringCurrent();
}

// Passes the turn on by one; a lone character keeps it, and an empty ring stays empty.
void Combat::advanceRing()
{
    Combat*& current = ringCurrent();
    if (current)
        current = current->ringNext;
}

// One frame of the character. Timers, dust and the player's aim come first, then the check for
// having left the world, which ends the frame early; after it the brain, flight, attack and target
// parts step, and the base object's update comes last.
void Combat::updateCharacter(f32 frameTime)
{
    scriptHitCooldown -= frameTime;
    ragdollStep(frameTime);

    // Only a character with a fairydustspew regains its counter: at 90, with a regain of 20 and a
    // threshold of 100, half a second brings it back to 100, where it stops.
    if (characterData_ && characterData_->fairydustspew != 0.0f)
        dustDamageCounter = std::min(dustDamageCounter + frameTime * characterData_->threshholdregain,
                                     characterData_->damagethreshhold);

    copyCollisionCostOption();

    if (controlMode_ == kControlModePlayer) {
        if (attackSlots)
            attackSlots->step(frameTime);
        if (lookBone) {
            const Vec3 bone = static_cast<const BonePose*>(lookBone)->model.row(3);
            aimOffsetTarget = bone * 0.5f;
            // The offset covers a part of the remaining way each frame, 0.15 times the frame time:
            // at a thirtieth of a second that is 0.5 percent, so it trails the bone softly. The
            // target is half of the bone's model-space position.
            aimOffset = aimOffset + (aimOffsetTarget - aimOffset) * (frameTime * kAimOffsetRate);
        }
    }

    Critter* critter = body();
    const PhysicsFrame* frame = critter ? critter->getPhysicsFrame() : nullptr;
    if (frame && frame->outOfWorld) {
        // A player outside the world dies but keeps its object, while any other character is
        // removed. Both return at once, so the brain and the base update do not run on a character
        // that has just died or left.
        if (controlMode_ == kControlModePlayer) {
            CombatTarget::hitPoints = CombatTarget::maxHitPoints > 0 ? 0 : CombatTarget::maxHitPoints;
            onDeath(nullptr);
        } else {
            removeFromWorld();
        }
        return;
    }

    if (critter && critter->textureVariant != -2)
        critter->applyTextureVariant();
    if (brain)
        brain->update(frameTime);
    flightStep(frameTime);
    AttackerObject::debugDraw();
    AttackerObject::tickChain(frameTime);
    CombatTarget::addTimeSinceHit(frameTime);
    // Measures the time spent below full health; it starts again from 0 once the hit points are
    // back at their maximum.
    if (CombatTarget::hitPoints == CombatTarget::maxHitPoints)
        CombatTarget::damagedTime = 0.0f;
    else
        CombatTarget::damagedTime += frameTime;
    footDustStep(frameTime);

    // The ramp rises with time while pushing and falls at the same rate otherwise, between 0 and
    // 0.2: four pushing frames of 0.05 fill it.
    pushRamp_ = std::clamp(pushRamp_ + (pushing ? frameTime : -frameTime), 0.0f, kPushRampLimit);
    // The flag counts for one frame, so whoever pushes has to set it again before the next update.
    pushing = false;

    ComplexObject::update(frameTime);
}

void Combat::copyCollisionCostOption()
{
    DebugOptionRegistry& options = DebugOptionRegistry::instance();
    // Both options are looked up once, on the first call, and the results are kept, a failed
    // lookup included.
    static DebugOption* const shown = options.find("show debug output");
    static DebugOption* const cost = options.find("1combat/show collision cost");
    if (shown && cost)
        shown->setValue(cost->value);
}

// Makes the behaviour for a command's id and leaves ids it does not know to ComplexObject.
bool Combat::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    GameObject* self = static_cast<ComplexObject*>(this);
    switch (command.id) {
    case kTranslatorBehavior:
    case kTranslatorBehaviorToo:
        behavior = new CombatTranslator(command, self);
        return true;
    case CombatStepBehavior::kBehaviorId:
        behavior = new CombatStepBehavior(command, self);
        return true;
    case CombatLeverPull::kBehaviorId:
        behavior = new CombatLeverPull(command, self);
        return true;
    case kChestBehavior:
    case kPushBehavior:
        // The id goes along as an argument because one factory serves both the chest and the push
        // behaviour.
        behavior = combat::createChestBehavior(command, self, command.id);
        return true;
    case CombatCharacterShrink::kBehaviorId:
        behavior = new CombatCharacterShrink(command, self);
        // The character keeps a link to its shrink behaviour, and below to its freeze behaviour;
        // the destructor drops both.
        shrinkBehavior.set(behavior);
        return true;
    case kFreezeBehavior:
        behavior = new CombatCharacterFreeze(command, self);
        freezeBehavior.set(behavior);
        return true;
    default:
        return ComplexObject::createBehavior(command, behavior);
    }
}

// Builds another character at this one's place and gives it a copy of the dust pouch. This
// character is neither removed nor stripped of control, so that is left to the caller. On failure
// the answer is null and nothing here has changed.
Combat* Combat::switchCharacter(const char* name)
{
    Combat* next = setupCharacter(name, position(), ComplexObject::getOrientation(), nullptr, nullptr);
    // The copy comes after the set-up, which writes pouch values of its own.
    if (next)
        next->dustPouch = dustPouch;
    return next;
}

// A species of the player type is scaled by its costume, any other by the difficulty; an object
// without a species counts as the latter.
f32 Combat::healthFactor(const char* name) const
{
    const Species* species = Species::ofObject(const_cast<Combat*>(this)->gameObject());
    return species && species->isPlayerCharType ? combatHost::costumeScale(name)
                                                : combatHost::difficultyHealthScale();
}

// ---- AI movement ----

void Combat::stopMovement()
{
    for (s32 id : {kNavToObjectBehavior, kMoveBehavior, kMoveToPointBehavior})
        ComplexObject::killById(id);
    // Raising its cancel mark also ends the behaviours it started that share it.
    ComplexObject::killAllById(kNavToPointBehavior);
    CombatControl* ctl = control();
    // The speed is zeroed only in a state that allows movement.
    if (ctl && ctl->canMove())
        ctl->setMoveSpeed(0.0f, false);
}

// Armour comes either from the character's attribute 6, which is bit 0x40 and holds at all times,
// or from a running attack with hit type 29, which holds while that attack runs. The dead have
// none.
bool Combat::hasSuperArmour() const
{
    if (const_cast<Combat*>(this)->CombatTarget::isDead())
        return false;
    if (characterData_ && (characterData_->attributes & (1u << kSuperArmourAttribute)) != 0)
        return true;
    const CombatAttackData* current = AttackerObject::attack;
    return current && current->hasHitType(kSuperArmourHitType);
}

// True only when the attacker was newly entered; one already held and a full table both give
// false. All slots are searched before one is taken, so none is entered twice. A null attacker is
// not entered either, since it equals an empty slot.
bool Combat::registerContactAttacker(AttackerObject* attacker)
{
    for (AttackerObject* held : contactAttackers)
        if (held == attacker)
            return false;
    for (AttackerObject*& slot : contactAttackers)
        if (!slot) {
            slot = attacker;
            return true;
        }
    return false;
}

void Combat::clearContactAttackers()
{
    for (AttackerObject*& slot : contactAttackers)
        slot = nullptr;
}

void Combat::startLeverPull(s32 behaviorId, const Vec3& position, const Quat& orientation,
                            HandleTarget* lever)
{
    BehaviorCommand command(behaviorId, nullptr, 1);
    const f32 at[3] = {position.x, position.y, position.z};
    const f32 turn[4] = {orientation[0], orientation[1], orientation[2], orientation[3]};
    // The command carries position, orientation and lever in this order, and whatever reads its
    // arguments has to follow the same order.
    command.addVector(at);
    command.addVector4(turn);
    command.addObject(lever);
    ComplexObject::startBehavior(command);
}

// The square is returned, so compare it with a squared distance: 3 along x and 4 along y from the
// home point give 25.
f32 Combat::distSqToStoredPoint() const
{
    return vec3LengthSq(position() - homePoint);
}

Vec3 Combat::aimPoint() const
{
    return position() + aimOffset * kAimOffsetScale;
}

// Writes seven floats: the aim point in 0 to 2, then the body's orientation in 3 to 6, in the
// quaternion's own index order. Without a body the orientation is the identity.
void Combat::getAimTransform(f32 out[7])
{
    const Vec3 point = aimPoint();
    const Critter* critter = body();
    const Quat turn = critter ? critter->getOrientation() : kQuatIdentity;
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
    for (int i = 0; i < 4; ++i)
        out[3 + i] = turn[i];
}

bool Combat::isShieldGuarding()
{
    const CombatControl* ctl = control();
    // Owning a shield is not enough: a custom move must be set, which its function pointer shows,
    // and it must be of the guard kind.
    return hasShield_ && ctl && ctl->customMove.function && ctl->customMove.kind == kGuardMoveKind;
}

bool Combat::characterGroundAction()
{
    return tryCharacterSpecial(this);
}

// The attacker part's key comes first, and the stored name serves while that key is empty. The
// pointer leads into this object's own text, so it must not outlive the character or a change of
// the key.
const char* Combat::characterKey() const
{
    const std::string& key = AttackerObject::characterKey;
    return key.empty() ? characterName : key.c_str();
}

const char* Combat::baseCharacterKey() const
{
    const char* key = characterKey();
    const std::string* base = findLinkedBase(key);
    // A character without a linked base is its own base, so the answer is not null.
    return base ? base->c_str() : key;
}

bool Combat::runsBehavior(s32 id) const
{
    return ComplexObject::contains(id);
}

f32 Combat::knockOutTime() const
{
    return CombatTarget::current.downTime;
}

bool Combat::brainHasTarget() const
{
    return brain && brain->hasExplicitTarget();
}

void Combat::setBrainHasTarget(bool value)
{
    // Without a brain the value is dropped, and brainHasTarget() goes on answering false.
    if (brain)
        brain->setExplicitTarget(value);
}

bool Combat::brainKeepsBody() const
{
    return brain && brain->keepsBody();
}

// Gives AI control to the characters that have no mode yet; one already under player or AI control
// is left as it is. The loop runs over a copy of the group, so changes to the group during the
// loop do not disturb it.
void combat::defaultControlModes()
{
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kCombatGroup, group))
        return;
    const s32 mode = kControlModeAI;
    const bool keepCamera = false;
    for (fw::GameObjectBase* object : group)
        if (Combat* character = Combat::of(object); character && character->controlMode_ == kControlModeNone)
            character->setControlMode(mode, keepCamera);
}

namespace PlayerMeters {

// Adds to one of the pouch's two meters, provided the pouch has spillsDust set; other kinds are
// ignored.
void add(DustPouch& meters, f32 amount, s32 kind)
{
    if (!meters.spillsDust)
        return;
    if (kind == kPlayerMeterFairyDust) {
        meters.fairyDust += amount;
        const std::vector<TrollPowerLevel>& levels = combatGlobals().trollPowerLevels;
        // The last power level's count is the ceiling: 95 plus 10 with a last count of 100 gives
        // 100. With no levels loaded there is no ceiling.
        if (!levels.empty())
            meters.fairyDust = std::min(meters.fairyDust, f32(levels.back().count));
        combatHost::startDustHighlight();
    } else if (kind == kPlayerMeterHealth) {
        // The health kind feeds the special charge, which is full at 1: 0.9 plus 0.3 stays at 1.
        meters.specialCharge = std::min(meters.specialCharge + amount, 1.0f);
    }
}

} // namespace PlayerMeters
