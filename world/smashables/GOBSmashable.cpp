/*
 * Implements a breakable physics prop whose look and rigid bodies both come from one played
 * effect, mainEffect. The constructor or spawn leads to readProperties, which loads the settings,
 * starts the effect and joins the object groups. From then on update follows the bodies, runs the
 * timers and has the prop deleted once it is dead and its effects are gone. onHit takes damage,
 * while the two contact handlers turn collisions into hit records. Location, effect and first body
 * are separate states, kept in step by setPlacement and followBody. The last part hands these
 * operations to the combat code as hooks.
 */
#include "world/smashables/GOBSmashable.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "combat/CharacterContact.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "core/RTTI.h"
#include "core/ResourceManager.h"
#include "core/Truncate.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/EffectMove.h"
#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/PhysicsSystem.h"
#include "scene/CellLookup.h"
#include "scene/Node.h"
#include "scene/NodeGraphInstance.h"
#include "scene/SceneContext.h"
#include "scene/World.h"
#include "world/EffectPhysics.h"
#include "world/GOBEffect.h"
#include "world/pickups/FairyDust.h"
#include "world/triggers/PlacedTrigger.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Taking the address calls classRecord, so the class record is built during static initialisation
// and not at its first later use.
[[maybe_unused]] const fw::RTTI* const registered = &GOBSmashable::classRecord();

// Attack hit types the prop tests.
constexpr int kHitTypePickUp = 4;
constexpr int kHitTypeStrong = 11;
constexpr int kHitTypeProjectile = 22;
constexpr int kHitTypeMana = 36;
constexpr int kHitTypeRangeCutoff = 57;

constexpr f32 kHitInterval = 0.15f;  // seconds: at most one hit per interval
constexpr f32 kRumbleLength = 0.65f; // seconds of the damage rumble
constexpr f32 kContactHitInterval = 2.0f;
constexpr f32 kKickImpulse = 100.0f;
constexpr f32 kKickLiftMin = 50.0f;
constexpr f32 kKickLiftMax = 75.0f;
constexpr f32 kRestLinearSq = 0.01f;
constexpr f32 kRestAngularSq = 0.0025f;
constexpr f32 kPushFacing = 0.6f;
constexpr f32 kOtherCharacterFactor = 0.7f;
constexpr f32 kImpactSpeed = 2.5f;
constexpr f32 kImpactSpeedAutoTarget = 2.5f;
constexpr f32 kImpactSpeedDefault = 7.5f;
constexpr f32 kImpactSpeedLone = 12.0f;
constexpr f32 kOneHitPointFuse = 1.5f; // seconds
constexpr f32 kDustRise = 1.0f;
constexpr f32 kUprightMin = 0.05f;

constexpr const char kTargetName[] = "smashable";
constexpr const char kBlockSound[] = "sounds/block01";
constexpr const char kRumbleNode[] = "rumbleSound";

struct KeywordValue {
    const char* text;
    s32 value;
};

const KeywordValue kFrozenModes[] = {
    {"tillHit", GOBSmashable::FROZEN_TILL_HIT},
    {"tillDeath", GOBSmashable::FROZEN_TILL_DEATH},
    {"tillDeath_NoDie", GOBSmashable::FROZEN_TILL_DEATH_NO_DIE},
    {"never", GOBSmashable::FROZEN_NEVER},
};
const KeywordValue kDamageBy[] = {
    {"trollPower", GOBSmashable::DAMAGE_BY_TROLL_POWER},
    {"throwAll", GOBSmashable::DAMAGE_BY_THROW_ALL},
    {"throwChr", GOBSmashable::DAMAGE_BY_THROW_CHR},
    {"throwSmashable", GOBSmashable::DAMAGE_BY_THROW_SMASHABLE},
    {"manaAttack", GOBSmashable::DAMAGE_BY_MANA_ATTACK},
    {"strongAttack", GOBSmashable::DAMAGE_BY_STRONG_ATTACK},
};
const KeywordValue kOnHitPlayer[] = {{"damageBasic", GOBSmashable::HIT_PLAYER_DAMAGE_BASIC}};
const KeywordValue kDamageReact[] = {{"rumble", GOBSmashable::DAMAGE_REACT_RUMBLE}};

// The value of the keyword a property names (without regard to case); fallback for null or others.
template <size_t N> s32 keyword(const char* text, const KeywordValue (&table)[N], s32 fallback)
{
    if (!text)
        return fallback;
    for (const KeywordValue& row : table)
        if (strcasecmp(text, row.text) == 0)
            return row.value;
    return fallback;
}

Vec3 game(const phys::Vec3& v)
{
    return {v.x, v.y, v.z};
}

Quat game(const phys::Quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

phys::Vec3 kit(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

phys::Quat kit(const Quat& q)
{
    return {q.x, q.y, q.z, q.w};
}

// The conjugate, which equals the inverse for unit quaternions only.
Quat inverseOf(const Quat& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

Vec3 rotate(const Quat& q, const Vec3& v)
{
    Vec3 out;
    quatRotateVector(out, q, v);
    return out;
}

bool isUnitScale(const Vec3& s)
{
    return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f;
}

u16 cellIdOf(const zym::Cell* cell)
{
    const SceneContext* context = sceneContext();
    return context && cell ? context->getCellId(cell) : kNoCellId;
}

bool hasHitType(const CombatAttackData* attack, int type)
{
    return attack && attack->hasHitType(type);
}

// The float of an attack property's payload (the first of its numbers); 0 without one.
f32 attackPropertyValue(const CombatAttackData& attack, s32 type)
{
    const CombatAttackProperties* record = findAttackProperties(attack, type);
    const ValuesPayload* payload = record ? record->as<ValuesPayload>() : nullptr;
    return payload ? payload->values[0] : 0.0f;
}

Vec3 fromFloats(const f32 v[3])
{
    return {v[0], v[1], v[2]};
}

void toFloats(const Vec3& v, f32 out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The random offset of the rumble and the shake: k times (r1, r2, r3), r1 and r2 in [-1, 1), r3 in
// [-0.3, 0.3).
Vec3 jitter(f32 k)
{
    return {k * crtRandomRange(-1.0f, 1.0f), k * crtRandomRange(-1.0f, 1.0f),
            k * crtRandomRange(-0.3f, 0.3f)};
}

void playBlockSound()
{
    const auto* sound =
        static_cast<const SoundDefinition*>(ResourceManager::find(kBlockSound, kSoundDefinitionTag));
    if (sound)
        SoundVoices::playOneShot(nullptr, sound, 0, Vec3{0.0f, 0.0f, 0.0f});
}

// The facing pair of a hit: the first two components of the third axis of the object's rotation.
void facingOf(fw::GameObjectBase* object, f32 out[2])
{
    out[0] = out[1] = 0.0f;
    if (!object)
        return;
    Vec3 axis;
    quatAxisZ(axis, object->getOrientation());
    out[0] = axis.x;
    out[1] = axis.y;
}

} // namespace

// Called by unpinByKey with the key of a disturbed pin; while it is null, nobody is told.
GOBSmashable::PinKeyDisturbedFn GOBSmashable::pinKeyDisturbed = nullptr;

// ---- class and life ----

fw::GameObjectBase* GOBSmashable::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBSmashable(ZUvoGameObjectInit(*record, nullptr));
}

const fw::RTTI& GOBSmashable::classRecord()
{
    static const fw::RTTI record("GOBSmashable", "GameObject");
    return record;
}

// A prop that a level node places (a definition node, no record) reads its properties the same
// way, under the node's name.
GOBSmashable::GOBSmashable(const ZUvoGameObjectInit& init) : GameObject(init)
{
    const fw::GameObjectInitData& record = init.data;
    // Every prop has a placement, so that an uninitialised one still answers where it is.
    setLocation(new ZUvoLocation(record.position, record.orientation, record.cell));
    GameObjTempl* templ = record.objectTemplate;
    // spawn sets neither of these in its record, so construction stops here with just a placement,
    // and spawn reads the properties itself once it has built them.
    if (!templ && !record.definition)
        return;
    levelRecord.set(templ);
    name.assign(templ ? templ->name.c_str() : record.name);
    // In a constructor this call reaches this class's version even for a derived prop, which
    // therefore has to read its own values in its own constructor.
    if (!initialised)
        readProperties(record.position, record.orientation, placementScale(record), record.cell);
}

GOBSmashable::~GOBSmashable()
{
    leaveGroups();
    // Must come before the effects are unloaded. The listener hangs on bodies that belong to the
    // main effect, and once that handle is released they can no longer be found to take it off.
    unregisterContactListener();
    for (EffectHandle* handle : {&mainEffect, &deathEffect, &debrisEffects[0], &debrisEffects[1]}) {
        // The instance has to be fetched before release, which empties the handle.
        if (NodeGraphInstance* instance = handle->getInstance())
            instance->requestUnload(true);
        handle->release();
    }
    levelRecord.set(nullptr);
}

GOBSmashable* GOBSmashable::spawn(const Vec3& position, const char* propertySetName, const Vec3& scale,
                                  const Quat& rotation, s32 typeId)
{
    fw::GameObjectInitData record;
    record.typeId = typeId;
    record.secondId = -1;
    record.position = position;
    record.orientation = rotation;
    record.scale = scale;
    record.cell = zym::findCellAt(position);
    fw::GameObjectBase* made =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
    // A type id that makes some other kind of object gives null here. That object is then deleted,
    // so a failed spawn leaves nothing behind.
    GOBSmashable* prop = of(made);
    if (!prop) {
        if (made)
            GameObjectManager::instance().deleteObject(made);
        return nullptr;
    }
    // readProperties takes its settings from the property set built here, so in the other order it
    // would not see them. It is a virtual call on a finished object, so a derived prop reads its
    // own part too.
    prop->buildProperties(nullptr, propertySetName, nullptr);
    prop->name.assign(propertySetName ? propertySetName : "");
    prop->readProperties(position, rotation, scale, record.cell);
    return prop;
}

GOBSmashable* GOBSmashable::of(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->asSmashable() : nullptr;
}

fw::GameObjectBase* GOBSmashable::findPlayerObject()
{
    Combat* player = Combat::findPlayerCombat();
    return player ? player->gameObject() : nullptr;
}

void GOBSmashable::readProperties(const Vec3& position, const Quat& rotation, const Vec3& scaleValue,
                                  zym::Cell* cell)
{
    initialised = 1;
    castleFlags = 0;
    pinned = 0;
    pinKey = 0;
    shakeRemaining = shakeDuration = shakeAmplitude = 0.0f;
    shakeOffset = {};
    setLocation(new ZUvoLocation(position, rotation, cell));
    scale = scaleValue;

    // A missing or unknown keyword gives FROZEN_ALWAYS: hits don't release such a prop, but an
    // impulse or drop still does. Only "never" makes it start loose.
    frozenMode = keyword(getPropString("frozenInPlace", nullptr), kFrozenModes, FROZEN_ALWAYS);
    frozen = frozenMode != FROZEN_NEVER;
    onHitPlayer = keyword(getPropString("onHitPlayer", nullptr), kOnHitPlayer, HIT_PLAYER_NONE);
    minVelHitPlayer = getPropFloat("minVelHitPlayer", 5.0f);
    allowDamageBy = keyword(getPropString("allowDamageBy", nullptr), kDamageBy, DAMAGE_BY_ANY);
    onDamageReact = keyword(getPropString("onDamageReact", nullptr), kDamageReact, DAMAGE_REACT_NONE);
    hitPoints = maxHitPoints = getPropFloat("hitPoints", 0.0f);
    timeTillDeath = getPropFloat("timeTillDeath", 0.0f);
    cancelAutoDeathOnPickup = getPropBool("cancelAutoDeathOnPickup", false);
    debrisFXonHPDelta = getPropFloat("debrisFXonHPDelta", 0.0f);
    throwable = getPropBool("throwable", false);
    throwAutoTarget = getPropBool("throwAutoTarget", false);
    ignoreKillCullCmd = getPropBool("ignoreKillCullCmd", false);
    const char* effectName = getPropString("effectName", nullptr);

    // Zero hit points, the default, stands for a prop that can't be broken, not for a dead one.
    // That is why kill and the death timer clear this flag when they set the points to zero.
    indestructible = hitPoints == 0.0f || frozenMode == FROZEN_TILL_DEATH_NO_DIE;
    timeSinceHit = timeSinceContactHit = kNoHitYet;
    rumbleOffset = {};
    damageSinceDebris = 0.0f;
    dieAfterContactHit = 0;
    onDeathFired = 0;

    // setEffect reads the location, the scale and frozenMode, so it has to follow them. The groups
    // are joined last, when the prop is complete and other code may find it.
    setEffect(effectName);
    target.attach(this, kTargetName, kTargetTeam);
    attacker.init(this, nullptr, nullptr, kTargetTeam, 0, true);
    joinGroups();
}

void GOBSmashable::joinGroups()
{
    // An object already marked for deletion must not get back into groups that other code
    // searches.
    if (pendingDelete)
        return;
    GameObjectManager& manager = GameObjectManager::instance();
    manager.addToGroup(kGroupSmashables, this);
    manager.addToGroup(kGroupNearbyTargets, this);
    manager.addToGroup(kGroupContactHit, this);
}

void GOBSmashable::leaveGroups()
{
    GameObjectManager& manager = GameObjectManager::instance();
    manager.removeFromGroup(kGroupSmashables, this);
    manager.removeFromGroup(kGroupNearbyTargets, this);
    manager.removeFromGroup(kGroupContactHit, this);
}

bool GOBSmashable::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId == kInterfaceTransform) {
        // The pointer leaves as void, so it must first be converted to the exact base the caller
        // will cast it back to; another base's address could differ.
        out = static_cast<AimTarget*>(&transformProvider);
        return true;
    }
    if (interfaceId == 0) {
        out = static_cast<fw::GameObjectBase*>(this);
        return true;
    }
    out = nullptr;
    return false;
}

bool GOBSmashable::queryInterface(s32 interfaceId, void*& out)
{
    switch (interfaceId) {
    case kInterfacePlacement:
        out = static_cast<WarpTarget*>(&placeable);
        return true;
    case kInterfaceTransform:
        out = static_cast<AimTarget*>(&transformProvider);
        return true;
    // These two ids are passed on to the base class; an id not listed in this switch is refused
    // even if the base would know it.
    case 1:
    case 7:
        return GameObject::queryInterface(interfaceId, out);
    default:
        out = nullptr;
        return false;
    }
}

bool GOBSmashable::handleMessage(const ObjectMessage& message)
{
    switch (message.id) {
    case kMessageDeathRequest:
        kill();
        return true;
    case kMessageEffectAnimation:
        BEHEffect_Move::startFromMessage(*this, static_cast<const EffectAnimationMessage&>(message));
        return true;
    default:
        return GameObject::handleMessage(message);
    }
}

bool GOBSmashable::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id != kBehaviorEffectMove)
        return GameObject::createBehavior(command, behavior);
    behavior = BEHEffect_Move::pool.create(this, command);
    return true;
}

void* GOBSmashable::asKind(GameObjectKind kind)
{
    switch (kind) {
    case GameObjectKind::Smashable:
    case GameObjectKind::SmashOrCombat:
    case GameObjectKind::Pushable:
        return this;
    default:
        return nullptr;
    }
}

void GOBSmashable::update(f32 dt)
{
    // The value before this step gives the rumble one closing call. With 0.64 before and 0.67
    // after, updateRumble still runs, sees the new value past 0.65 and puts the prop back in
    // place.
    const f32 sinceHitBefore = timeSinceHit;
    timeSinceHit += dt;
    timeSinceContactHit += dt;
    // A loose prop is moved by the simulation, so its placement is fetched from the body before
    // the steps below use it. The castle flag suspends this.
    if (!frozen && !(castleFlags & kCastleStopFollow))
        followBody();
    // A dead prop stays until its four effect handles are empty, which lets the death and debris
    // effects play out. pendingDelete keeps it from being handed over for deletion twice.
    if (isDead() && mainEffect.isNull() && deathEffect.isNull() && debrisEffects[0].isNull() &&
        debrisEffects[1].isNull()) {
        if (!pendingDelete)
            GameObjectManager::instance().deleteObject(this);
        return;
    }
    if (onDamageReact == DAMAGE_REACT_RUMBLE && sinceHitBefore < kRumbleLength)
        updateRumble(sinceHitBefore);
    updateShake(dt);
    if (timeTillDeath != 0.0f && !isDead()) {
        timeTillDeath -= dt;
        if (timeTillDeath <= 0.0f) {
            // Flag and points are cleared before die, so that a prop marked indestructible can
            // expire as well. Zero in timeTillDeath means that no timer runs.
            indestructible = 0;
            hitPoints = 0.0f;
            timeTillDeath = 0.0f;
            die();
        }
    }
    GameObject::update(dt);
}

void GOBSmashable::setPosition(const Vec3& value)
{
    setPlacement(value, getOrientation(), nullptr, false, false);
}

void GOBSmashable::setOrientation(const Quat& value)
{
    setPlacement(currentPosition(), value, nullptr, false, false);
}

Vec3 GOBSmashable::currentPosition() const
{
    Vec3 at;
    getPosition(at);
    return at;
}

bool GOBSmashable::detachOnDeath() const
{
    return getPropBool("detachOnDeath", true);
}

Node* GOBSmashable::findEffectNode(const char* nodeName)
{
    NodeGraphInstance* instance = mainEffect.getInstance();
    return instance && nodeName ? instance->findNodeByName(nodeName) : nullptr;
}

void GOBSmashable::TransformPart::getAimTransform(f32 out[7])
{
    Vec3 at;
    Quat turn;
    prop.getTransform(at, turn);
    // Three floats of position, then the quaternion with w last.
    const f32 transform[7] = {at.x, at.y, at.z, turn.x, turn.y, turn.z, turn.w};
    for (int i = 0; i < 7; ++i)
        out[i] = transform[i];
}

bool GOBSmashable::Target::isHeldBy(fw::GameObjectBase* object)
{
    return object && object == static_cast<fw::GameObjectBase*>(&prop);
}

// ---- hits and damage ----

bool GOBSmashable::isCatchable()
{
    // A prop on a death timer can be caught only if the pick-up cancels that timer, as onHit does;
    // otherwise it could expire while being carried.
    return throwable && !isDead() && (timeTillDeath == 0.0f || cancelAutoDeathOnPickup);
}

bool GOBSmashable::ownsEffectInstance(const NodeGraphInstance* instance) const
{
    return mainEffect.getInstance() == instance;
}

// Returns true when the hit counts, even one that does no damage, and false when it is turned
// away. A pick-up hit cancels the death timer early on, before the tests of attacker and damage
// kind, so catching works whatever allowDamageBy says. The points are only lowered here; die is
// not called.
bool GOBSmashable::onHit(HitRecord* hit)
{
    if (!hit || isDead())
        return false;
    const CombatAttackData* attack = hit->attack;
    fw::GameObjectBase* striker = hit->attacker ? hit->attacker->getOwner() : nullptr;
    // A range cut-off only applies to an attacker with an owner to measure from.
    if (hasHitType(attack, kHitTypeRangeCutoff) && striker) {
        const f32 cutoff = attackPropertyValue(*attack, kHitTypeRangeCutoff);
        if (cutoff != 0.0f && vec3LengthSq(combat::positionOf(striker) - currentPosition()) > cutoff * cutoff)
            return false;
    }
    if (hasHitType(attack, kHitTypePickUp) && cancelAutoDeathOnPickup) {
        cancelAutoDeathOnPickup = 0;
        timeTillDeath = 0.0f;
    }
    if (hit->attacker)
        hit->attacker->lastStruck.set(this);
    if (striker) {
        // A fighter other than the player can't damage props. A striker that is no fighter, such
        // as another prop, passes.
        Combat* fighter = Combat::of(striker);
        if (fighter && !fighter->isPlayer())
            return false;
    }
    if (!damageGatePasses(*hit)) {
        playBlockSound();
        return false;
    }
    // A hit without attack data costs one point. A hit worth zero is accepted before the interval
    // test and doesn't restart the interval.
    const f32 damage = attack ? f32(Combat::hitDamage(*hit)) : 1.0f;
    if (damage == 0.0f)
        return true;
    if (timeSinceHit < kHitInterval)
        return false;
    if (hasHitType(attack, kHitTypeStrong) && !hasHitType(attack, kHitTypeProjectile))
        combatHost::rumble(0, combatHost::RumblePulse{0.0f, 1.0f, 0.1f, 0.05f});
    const char* script = getPropString("onHit", nullptr);
    if (hasText(script))
        combatHost::runLevelScript(script);
    // Both tests need the points from before the subtraction below. With "tillHit", a prop at 30
    // of 30 is freed by its first hit; with "tillDeath", a prop with 10 left is freed by a hit of
    // 10.
    const bool releaseOnFirstHit = hitPoints == maxHitPoints && frozenMode == FROZEN_TILL_HIT;
    const bool releaseOnDeath = hitPoints > 0.0f && hitPoints - damage <= 0.0f &&
                                (frozenMode == FROZEN_TILL_DEATH || frozenMode == FROZEN_TILL_DEATH_NO_DIE);
    if (releaseOnFirstHit || releaseOnDeath) {
        makeDynamic();
        // The rumble works by shifting the placement, which a loose prop takes from its body, so
        // it is switched off for good.
        onDamageReact = DAMAGE_REACT_NONE;
    }
    timeSinceHit = 0.0f;
    hitPoints -= damage;
    damageSinceDebris += damage;
    if (onDamageReact == DAMAGE_REACT_RUMBLE)
        setRumbleSound(true);
    // Comes after makeDynamic, so a prop freed by this very hit already takes the push.
    if (frozenMode != FROZEN_ALWAYS)
        kick(fromFloats(hit->hitDirection));
    // With a step of 20, two hits of 12 reach 24 and play the effect. The count then restarts at
    // 0: the surplus 4 is lost, also when no debris slot was free.
    if (debrisFXonHPDelta != 0.0f && damageSinceDebris >= debrisFXonHPDelta) {
        playDebrisEffect();
        damageSinceDebris = 0.0f;
    }
    return true;
}

bool GOBSmashable::damageGatePasses(const HitRecord& hit) const
{
    switch (allowDamageBy) {
    case DAMAGE_BY_TROLL_POWER: {
        // The attack level is asked of the player, whoever dealt the hit.
        Combat* player = Combat::findPlayerCombat();
        return player && combat::getAttackLevel(player) != 0;
    }
    case DAMAGE_BY_THROW_ALL:
        return hit.ranged != 0;
    case DAMAGE_BY_THROW_CHR:
        // The contact handlers below set rangedKind to 1 for a hit by a prop, which leaves 0 for
        // thrown characters.
        return hit.ranged != 0 && hit.rangedKind == 0;
    case DAMAGE_BY_THROW_SMASHABLE:
        return hit.ranged != 0 && hit.rangedKind != 0;
    case DAMAGE_BY_MANA_ATTACK:
        return hasHitType(hit.attack, kHitTypeMana);
    case DAMAGE_BY_STRONG_ATTACK:
        return hasHitType(hit.attack, kHitTypeStrong) || hasHitType(hit.attack, kHitTypeMana);
    default:
        return true;
    }
}

void GOBSmashable::kick(const Vec3& direction)
{
    PhysicsSystemEntry* entry = physicsSystem();
    if (!entry)
        return;
    const Vec3 at = currentPosition();
    for (phys::RigidBody* body : entry->system->rigidBodies()) {
        // Each body gets the whole push, not a share of it. It acts at the prop's position and not
        // at the body's centre, so bodies away from that point are also set spinning.
        body->applyPointImpulse(kit(direction * kKickImpulse), kit(at));
        body->applyLinearImpulse(phys::Vec3{0.0f, 0.0f, crtRandomRange(kKickLiftMin, kKickLiftMax)});
    }
}

void GOBSmashable::updateRumble(f32 sinceHitBefore)
{
    // Takes off the offset of the last call first; without this the random steps would add up and
    // the prop would wander.
    Vec3 at = currentPosition() - rumbleOffset;
    if (timeSinceHit < kRumbleLength) {
        // Fades with time: 0.1 at the moment of the hit, 0.05 halfway at 0.325 s, nothing at 0.65
        // s.
        rumbleOffset = jitter(0.1f * (1.0f - sinceHitBefore / kRumbleLength));
        setPlacement(at + rumbleOffset, getOrientation(), nullptr, false, false);
        return;
    }
    setPlacement(at, getOrientation(), nullptr, false, false);
    rumbleOffset = {};
    setRumbleSound(false);
}

void GOBSmashable::setRumbleSound(bool on)
{
    Node* node = findEffectNode(kRumbleNode);
    if (!node || node->attributeCount() < 3)
        return;
    // The two inputs are set opposite to each other, so one of them is 1 at a time.
    node->setFloatAttribute(1, on ? 1.0f : 0.0f);
    node->setFloatAttribute(2, on ? 0.0f : 1.0f);
}

void GOBSmashable::onCharacterContact(fw::GameObjectBase* other, const CharacterContact* contact, void* out)
{
    (void)out;
    fw::GameObjectBase* player = findPlayerObject();
    const Vec3 point = contact ? contact->position : currentPosition();
    // A pushable prop only marks the player as pushing and then goes on, so the same contact can
    // still do damage below.
    if (player && other == player && getPropBool("pushable", false)) {
        Vec3 toContact = point - combat::positionOf(player);
        vec3Normalize(toContact);
        Vec3 up;
        quatAxisZ(up, player->getOrientation());
        // More than 0.6 means within about 53 degrees of the player's third axis; the absolute
        // value accepts both of its directions.
        if (std::fabs(vec3Dot(up, toContact)) > kPushFacing)
            if (Combat* pusher = Combat::of(player))
                pusher->pushing = true;
    }
    // A prop not set to hurt players goes on only if it is throwable and has touched someone other
    // than the player.
    if (onHitPlayer == HIT_PLAYER_NONE && (!throwable || other == player))
        return;
    const f32 factor = other && other != player ? kOtherCharacterFactor : 1.0f;
    // Speeds are compared squared. The default of 5 gives 25 against the player and 12.25 against
    // others, whose limit is 3.5.
    const f32 threshold = (factor * minVelHitPlayer) * (factor * minVelHitPlayer);
    // The character physics gives the contact's velocity as its normal: direction times speed.
    const Vec3 contactVelocity = contact ? contact->normal : Vec3{};
    // Both the contact and the prop itself must be fast enough, so a character who runs into a
    // resting prop isn't hurt by it.
    if (vec3LengthSq(contactVelocity) < threshold || vec3LengthSq(getBodyVelocity()) < threshold ||
        timeSinceContactHit < kContactHitInterval)
        return;
    // Reset before the character is checked, so a contact with someone who can't be targeted also
    // starts the two-second wait.
    timeSinceContactHit = 0.0f;
    Combat* character = Combat::of(other);
    if (!character || !character->isTargetable() || (onHitPlayer != HIT_PLAYER_DAMAGE_BASIC && !throwable))
        return;
    const s32 textureGroup = 0;
    HitRecord record;
    record.hitId = nextHitId();
    record.attack =
        findAttackData("generic", other == player ? "med_hit" : "heavy_hit_knockdown", nullptr, textureGroup);
    record.attacker = &attacker;
    record.target = character;
    record.ranged = 1;
    record.rangedKind = 1;
    facingOf(other, record.facing);
    toFloats(point, record.hitPoint);
    Vec3 direction = currentPosition() - combat::positionOf(other);
    vec3Normalize(direction);
    toFloats(direction, record.hitDirection);
    // The same record goes to both sides: the character takes the hit, and the prop's own target
    // receives it as well. The prop is killed only afterwards, because the record points at its
    // attacker member.
    character->deliverHit(record);
    target.deliverHit(record);
    if (dieAfterContactHit)
        kill();
}

void GOBSmashable::contactPointAdded(phys::ContactPointEvent& event)
{
    if (!event.bodyA || !event.bodyB)
        return;
    const phys::Vec4& n = event.point.separatingNormal;
    const Vec3 normal{n.x, n.y, n.z};
    const Vec3 at{event.point.position.x, event.point.position.y, event.point.position.z};
    // The relative speed along the contact normal, so sliding along a surface counts for little.
    // The sign depends on which body comes first and is dropped.
    const f32 speed = std::fabs(vec3Dot(
        game(event.bodyA->pointVelocity(kit(at))) - game(event.bodyB->pointVelocity(kit(at))), normal));
    // A prop with exactly one hit point passes both speed limits, so that even a light touch can
    // start its fuse at the end of this function.
    const bool oneHitPoint = hitPoints == 1.0f;
    // 2.5 is the lowest limit used below, so slower contacts leave before the costly search
    // through the group.
    if (speed < kImpactSpeed && !oneHitPoint)
        return;
    const u64 tagA = event.bodyA->getProperty(PROPERTY_GRAPH_NODE);
    const u64 tagB = event.bodyB->getProperty(PROPERTY_GRAPH_NODE);
    // Equal tags, two missing ones included, don't count as an impact between objects.
    if (tagA == tagB)
        return;
    const NodeGraphInstance* instanceA = effectInstanceOfBody(*event.bodyA);
    const NodeGraphInstance* instanceB = effectInstanceOfBody(*event.bodyB);
    GOBSmashable* a = nullptr;
    GOBSmashable* b = nullptr;
    GameObjectManager::ObjectList members;
    // The event names only bodies, so their owners are found by comparing effect instances across
    // the group. A side that is no smashable prop, such as the ground, leaves its pointer null.
    GameObjectManager::instance().copyGroup(kGroupSmashables, members);
    for (fw::GameObjectBase* member : members) {
        GOBSmashable* prop = of(member);
        if (!prop)
            continue;
        if (tagA && prop->ownsEffectInstance(instanceA))
            a = prop;
        if (tagB && prop->ownsEffectInstance(instanceB))
            b = prop;
    }
    // Two props need a speed of 7.5, or 2.5 when one of them is a throw target; a prop against
    // something else needs more than 12. At speed 9 two crates are both hit, while one crate
    // landing on the ground is not.
    const f32 threshold = a && b && (a->isThrowAutoTarget() || b->isThrowAutoTarget())
                              ? kImpactSpeedAutoTarget
                              : kImpactSpeedDefault;
    if (speed < threshold && !oneHitPoint)
        return;
    if ((a && b) || speed > kImpactSpeedLone) {
        // Pinned props are let loose before the hits are delivered, so that the kick of a hit can
        // move them.
        for (GOBSmashable* prop : {a, b})
            if (prop && prop->pinKey != 0)
                unpinByKey(prop, prop->pinKey);
        fw::GameObjectBase* player = findPlayerObject();
        HitRecord record;
        record.hitId = nextHitId();
        const s32 textureGroup = 0;
        // The attack entry is the same whatever the speed of the impact; speed only decides
        // whether a hit happens.
        record.attack = findAttackData("brolk_troll", "attack_combo_a_01", nullptr, textureGroup);
        record.attacker = &attacker;
        record.target = combatTargetOf(player);
        record.ranged = 1;
        record.rangedKind = 1;
        facingOf(player, record.facing);
        if (a)
            a->target.deliverHit(record);
        if (b)
            b->target.deliverHit(record);
        return;
    }
    // A loose prop with one hit point dies 1.5 s after its first light touch. A timer already
    // running is not restarted by later touches.
    if (oneHitPoint && !frozen && timeTillDeath == 0.0f)
        timeTillDeath = kOneHitPointFuse;
}

// ---- death ----

void GOBSmashable::kill()
{
    // The combat target keeps a hit-point count of its own beside the prop's, and both have to
    // show the death.
    target.hitPoints = std::min(0, target.maxHitPoints);
    hitPoints = 0.0f;
    indestructible = 0;
    die();
}

void GOBSmashable::die()
{
    // The bodies of a loose prop may have moved since the last update; the death effects and the
    // dust should start from where the body is now.
    if (!frozen)
        setPosition(getMatrix().row(3));
    runOnDeathScript();
    // A "tillDeath" prop has stood fixed until now and is let go here, while its bodies still
    // exist.
    if (frozenMode == FROZEN_TILL_DEATH && physicsSystem())
        makeDynamic();
    // Has to run before endEffect, because it takes its matrix and centre of mass from a body that
    // belongs to the main effect.
    playDeathEffect(getPropString("fxDeath", nullptr));
    endEffect();

    // The count is range-checked before the cast; a negative count, as an unsigned number, is
    // above the limit too and drops the most.
    const u32 dust = u32(truncateToS32(getPropFloat("fairyDust", 0.0f)));
    const u32 pieces = dust > u32(kMaxFairyDust) ? u32(kMaxFairyDust) : dust;
    const Vec3 above = currentPosition() + Vec3{0.0f, 0.0f, kDustRise};
    for (u32 i = 0; i < pieces; ++i)
        FairyDust::spawn(above, getOrientation(), getCell(), kMotePlain, 1.0f);

    if (!name.empty())
        combatHost::onSmashed(name.c_str());
    combatHost::countSmashed();
    GameObjTempl* record = levelRecord.target();
    // The level record is cleared only if it still points at this prop, so one that already refers
    // to a newer object keeps it.
    if (detachOnDeath() && record && record->getSpawned_GameObject() == this)
        record->spawned.set(nullptr);
    if (getPropBool("disableCollisionOnDeath", false))
        setObjectPhysicsInWorld(mainEffect.getInstance(), false, true);
}

void GOBSmashable::endEffect()
{
    unregisterContactListener();
    // The handle itself is not released: update waits for it to become empty before it has the
    // prop deleted.
    if (NodeGraphInstance* instance = mainEffect.getInstance())
        instance->requestUnload(false);
}

void GOBSmashable::endDeathEffect()
{
    if (NodeGraphInstance* instance = deathEffect.getInstance())
        instance->requestUnload(false);
}

void GOBSmashable::runOnDeathScript()
{
    if (onDeathFired)
        return;
    // Set before the script runs, so a script that kills this prop again doesn't start itself a
    // second time. The combat hook runs the same function, and whichever call comes first counts.
    onDeathFired = 1;
    const char* script = getPropString("onDeath", nullptr);
    if (hasText(script))
        combatHost::runLevelScript(script);
}

void GOBSmashable::playDeathEffect(const char* effectName)
{
    if (NodeGraphInstance* instance = deathEffect.getInstance())
        instance->requestUnload(true);
    deathEffect.release();
    if (!hasText(effectName))
        return;
    // Starts at zero because getMatrix fills it only when there is a body; without one the effect
    // is placed at the prop's own position.
    Vec3 centre{};
    const Matrix44 m = getMatrix(&centre);
    // The effect keeps the prop's heading but not its tilt or scale, so it stands upright even
    // when the prop has toppled over.
    Vec3 heading = m.row(0);
    heading.z = 0.0f;
    // When the first axis points almost straight up or down, its flat part is too short to give a
    // direction, and the world x axis is used.
    if (vec3Length(heading) <= kUprightMin)
        heading = {1.0f, 0.0f, 0.0f};
    else
        vec3Normalize(heading);
    const Vec3 side{-heading.y, heading.x, 0.0f};
    const Vec3 up{0.0f, 0.0f, 1.0f};
    // Places the upright frame so that the centre of mass stays where it is. A prop lying along x
    // at (0, 0, 0.5) with its centre 2 up its own third axis has that centre at (2, 0, 0.5);
    // upright the centre needs 2 in height, so the frame starts at (2, 0, -1.5).
    const Vec3 now = m.row(3) + m.row(0) * centre.x + m.row(1) * centre.y + m.row(2) * centre.z;
    const Vec3 upright = heading * centre.x + side * centre.y + up * centre.z;
    Matrix44 frame{};
    frame.setRow(0, heading);
    frame.setRow(1, side);
    frame.setRow(2, up);
    frame.setRow(3, now - upright);
    frame.m[3][3] = 1.0f;
    playEffectByName(effectName, deathEffect, cellListOf(cellIdOf(getCell())), 0, nullptr, &frame,
                     effectScheduler(), SCHED_FX);
}

bool GOBSmashable::playDebrisEffect()
{
    const char* effectName = getPropString("fxDebris", nullptr);
    if (!hasText(effectName))
        return false;
    // Two debris effects can run at once. With both slots taken the new one is dropped, so a
    // running effect is not cut short.
    EffectHandle* free = nullptr;
    for (EffectHandle& handle : debrisEffects)
        if (!free && handle.isNull())
            free = &handle;
    if (!free)
        return false;
    free->release();
    const Matrix44 m = getMatrix();
    playEffectByName(effectName, *free, cellListOf(cellIdOf(getCell())), 0, nullptr, &m, effectScheduler(),
                     SCHED_FX);
    return true;
}

// ---- effect, bodies and placement ----

PhysicsSystemEntry* GOBSmashable::physicsSystem() const
{
    // Null unless the main effect is present and brought a physics system. The functions that
    // touch bodies ask here each time and keep no pointer, because the bodies go away with the
    // effect.
    PhysicsSystemEntry* entry = effectPhysicsSystem(mainEffect.getInstance());
    return entry && entry->system ? entry : nullptr;
}

phys::RigidBody* GOBSmashable::getFirstBody() const
{
    PhysicsSystemEntry* entry = physicsSystem();
    if (!entry || entry->system->rigidBodies().empty())
        return nullptr;
    // The first body stands for the whole prop wherever a single position, velocity or mass is
    // needed.
    return entry->system->rigidBodies()[0];
}

bool GOBSmashable::ownsBody(const phys::RigidBody* body) const
{
    PhysicsSystemEntry* entry = physicsSystem();
    if (!entry || !body)
        return false;
    for (const phys::RigidBody* own : entry->system->rigidBodies())
        if (own == body)
            return true;
    return false;
}

bool GOBSmashable::ownsStrikableBody(const phys::Collidable* body) const
{
    return body && ownsBody(body->asRigidBody());
}

f32 GOBSmashable::strikableReach() const
{
    PhysicsSystemEntry* entry = physicsSystem();
    if (!entry)
        return 0.0f;
    const Vec3 at = currentPosition();
    f32 reach = 0.0f;
    for (const phys::RigidBody* body : entry->system->rigidBodies()) {
        const phys::Aabb box = body->shape().aabb(body->transform(), 0.0f);
        const Vec3 lo = game(box.min), hi = game(box.max);
        const Vec3 centre = (lo + hi) * 0.5f;
        // Distance to the box centre plus half the box's diagonal: a centre 3 away with a diagonal
        // of 4 gives 5. A sphere of the final radius around the prop therefore encloses each
        // body's box.
        reach = std::max(reach, vec3Length(centre - at) + 0.5f * vec3Length(hi - lo));
    }
    return reach;
}

Vec3 GOBSmashable::getBodyVelocity() const
{
    const phys::RigidBody* body = getFirstBody();
    return body ? game(body->linearVelocity()) : Vec3{};
}

bool GOBSmashable::isAtRest() const
{
    const phys::RigidBody* body = getFirstBody();
    // The limits are squares, standing for 0.1 in linear and 0.05 in angular speed. A prop without
    // a body counts as resting.
    return !body || (vec3LengthSq(game(body->linearVelocity())) <= kRestLinearSq &&
                     vec3LengthSq(game(body->angularVelocity())) <= kRestAngularSq);
}

Matrix44 GOBSmashable::getMatrix(Vec3* centreOfMass) const
{
    Matrix44 m;
    // The body is asked before the stored placement because the simulation may have moved it since
    // the last followBody.
    if (const phys::RigidBody* body = getFirstBody()) {
        mat44FromQuatTranslation(m, game(body->position()), game(body->rotation()));
        if (centreOfMass)
            *centreOfMass = game(body->centerOfMassLocal());
    } else {
        mat44FromQuatTranslation(m, currentPosition(), getOrientation());
    }
    if (!isUnitScale(scale))
        mat44ScaleRows(m, scale);
    return m;
}

void GOBSmashable::setEffect(const char* effectName)
{
    unregisterContactListener();
    if (NodeGraphInstance* old = mainEffect.getInstance())
        old->requestUnload(true);
    mainEffect.release();
    const Vec3 at = currentPosition();
    const Quat turn = getOrientation();
    if (hasText(effectName)) {
        Matrix44 m;
        mat44FromQuatTranslation(m, at, turn);
        if (!isUnitScale(scale))
            mat44ScaleRows(m, scale);
        playEffectByName(effectName, mainEffect, cellListOf(cellIdOf(getCell())), 0, nullptr, &m,
                         effectScheduler(), SCHED_FX);
        // The bodies exist only once the effect has played, so this is the first moment at which a
        // prop that is never frozen can be let loose.
        if (physicsSystem() && frozenMode == FROZEN_NEVER)
            makeDynamic();
    }
    bodyOffset = {};
    if (PhysicsSystemEntry* entry = physicsSystem()) {
        for (phys::RigidBody* body : entry->system->rigidBodies())
            PhysicsContactListener::instance().attach(*body);
        // The way from the first body to the placement, stored in the prop's own axes. Placed at
        // height 2 with the body at height 1 and no turn, it is (0, 0, 1); followBody turns it
        // with the body and adds it back.
        if (const phys::RigidBody* first = getFirstBody())
            bodyOffset = rotate(inverseOf(turn), at - game(first->position()));
    }
    // A prop whose effect did not play has no root to measure against: its offset stays zero.
    effectOffset = {};
    // The same measure for the effect's root, which setPlacement subtracts again when it positions
    // the effect.
    if (NodeGraphInstance* instance = mainEffect.getInstance())
        effectOffset = rotate(inverseOf(turn), at - instance->getMatrix().row(3));
}

void GOBSmashable::setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell)
{
    setPlacement(position, rotation, cell, false, false);
}

void GOBSmashable::setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cellHint,
                                bool skipEffect, bool moveBody)
{
    (void)cellHint;
    if (!location)
        setLocation(new ZUvoLocation(position, rotation, nullptr));
    // Has to be read before the location is overwritten, as both the cell trace and the body's
    // shift start from it.
    const Vec3 old = currentPosition();
    if (zym::Cell* current = getCell()) {
        zym::Cell* next = zym::Cell::traceSegment(current, old, position);
        // When the trace finds no cell, the prop keeps its current one instead of ending up
        // without any.
        if (next && next != current) {
            location->setCell(next);
            mainEffect.setCells(cellListOf(cellIdOf(next)));
        }
    }
    location->setPosition(position);
    location->setOrientation(rotation);
    if (skipEffect)
        return;
    Matrix44 m;
    // Undoes the offset measured in setEffect, so that the prop's position, and not the effect's
    // root, lands on the requested point.
    mat44FromQuatTranslation(m, position - rotate(rotation, effectOffset), rotation);
    if (!isUnitScale(scale))
        mat44ScaleRows(m, scale);
    setEffectMatrices(m);
    if (!moveBody)
        return;
    // The body is shifted by the distance moved, not set to the position: raising the prop from
    // height 1 to 3 takes a body at 0.5 to 2.5. Its velocity isn't changed here.
    if (phys::RigidBody* body = getFirstBody())
        body->setTransform(phys::Transform{kit(rotation), kit(game(body->position()) + (position - old))});
}

void GOBSmashable::setEffectMatrices(const Matrix44& matrix)
{
    for (EffectHandle* handle : {&mainEffect, &deathEffect, &debrisEffects[0], &debrisEffects[1]})
        handle->setMatrix(matrix);
}

void GOBSmashable::followBody()
{
    const phys::RigidBody* body = getFirstBody();
    if (!body)
        return;
    const Quat turn = game(body->rotation());
    // Only the stored location and cell follow; neither the effect nor the body is written, since
    // the body is the source here.
    setPlacement(game(body->position()) + rotate(turn, bodyOffset), turn, nullptr, true, false);
}

void GOBSmashable::setBodyActive(bool pin, s32 key)
{
    PhysicsSystemEntry* entry = physicsSystem();
    PhysicsWorld* world = currentPhysicsWorld();
    if (!entry || !world)
        return;
    if (pin) {
        // Pinning leaves frozen alone, so a pinned prop still follows its body in update and can
        // be released again by unpinByKey.
        world->setSystemFixed(*entry->system, true);
        pinned = 1;
        pinKey = key;
        return;
    }
    world->setSystemDynamic(*entry->system);
    // pinKey keeps its value. Whether the prop is held is told by pinned, and a later hard impact
    // still reports the old key.
    pinned = 0;
}

void GOBSmashable::unpinByKey(GOBSmashable* prop, s32 key)
{
    // The key is reported even if the tests below then find nothing to release.
    if (key != 0 && pinKeyDisturbed)
        pinKeyDisturbed(key);
    if (!prop || !prop->pinned || prop->frozen)
        return;
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(kGroupSmashables, members);
    // Props pinned under the same key come loose together, so disturbing one piece releases its
    // whole group.
    for (fw::GameObjectBase* member : members) {
        GOBSmashable* other = of(member);
        if (other && other->pinned && other->pinKey == key)
            other->setBodyActive(false, key);
    }
}

void GOBSmashable::makeDynamic()
{
    PhysicsSystemEntry* entry = physicsSystem();
    PhysicsWorld* world = currentPhysicsWorld();
    if (!entry || !world)
        return;
    world->setSystemDynamic(*entry->system);
    // Cleared only once the bodies have really been set loose. Without an effect or a world the
    // prop stays frozen, and a later call can still free it.
    frozen = 0;
}

void GOBSmashable::freeBodies(bool zeroVelocities)
{
    PhysicsSystemEntry* entry = physicsSystem();
    if (!entry)
        return;
    makeDynamic();
    if (!zeroVelocities)
        return;
    for (phys::RigidBody* body : entry->system->rigidBodies()) {
        body->setLinearVelocity(phys::Vec3{});
        body->setAngularVelocity(phys::Vec3{});
    }
}

bool GOBSmashable::prepareImpulse()
{
    if (!physicsSystem())
        return false;
    // A throwable prop starts to listen for its contacts with its first impulse; until then
    // contactPointAdded is not attached from here.
    if (throwable && !listenerRegistered)
        registerContactListener();
    // Only the impulse that frees a frozen prop starts it from rest.
    if (frozen)
        freeBodies(true);
    return true;
}

void GOBSmashable::applyImpulse(const Vec3& impulse)
{
    if (!prepareImpulse())
        return;
    // Each body gets the full impulse, so a prop of several bodies receives a multiple of it in
    // total.
    for (phys::RigidBody* body : physicsSystem()->system->rigidBodies())
        body->applyLinearImpulse(kit(impulse));
}

void GOBSmashable::applyImpulseAtOffset(const Vec3& impulse, const Vec3& offset)
{
    if (!prepareImpulse())
        return;
    // The offset is measured in world axes from each body's centre of mass and makes the body
    // spin; a zero offset gives a plain push.
    for (phys::RigidBody* body : physicsSystem()->system->rigidBodies())
        body->applyPointImpulse(kit(impulse), kit(game(body->centerOfMassWorld()) + offset));
}

void GOBSmashable::setBodiesKeyframed()
{
    PhysicsSystemEntry* entry = physicsSystem();
    PhysicsWorld* world = currentPhysicsWorld();
    // A loose prop is left alone, so this can't halt one that is already falling.
    if (entry && world && frozen)
        world->setSystemFixed(*entry->system, false);
}

void GOBSmashable::drop()
{
    // The bodies may have been taken out of the world while the prop was carried, so they are put
    // back before they are made dynamic.
    setObjectPhysicsInWorld(mainEffect.getInstance(), true, true);
    makeDynamic();
}

void GOBSmashable::registerContactListener()
{
    PhysicsSystemEntry* entry = physicsSystem();
    if (!entry)
        return;
    // The test keeps a single entry per body when this is called again.
    for (phys::RigidBody* body : entry->system->rigidBodies())
        if (!body->hasCollisionListener(&contactListener))
            body->addCollisionListener(&contactListener);
    listenerRegistered = 1;
}

void GOBSmashable::unregisterContactListener()
{
    if (!listenerRegistered)
        return;
    // With the effect gone there are no bodies to clean up, but the flag below is dropped all the
    // same, so the next effect can be registered afresh.
    if (PhysicsSystemEntry* entry = physicsSystem())
        for (phys::RigidBody* body : entry->system->rigidBodies())
            body->removeCollisionListener(&contactListener);
    listenerRegistered = 0;
}

void GOBSmashable::setScale(f32 value)
{
    // A NaN fails the comparison and so becomes the minimum as well.
    const f32 uniform = value > kMinScale ? value : kMinScale;
    scale = {uniform, uniform, uniform};
    // The call moves nothing; it rebuilds the effect's matrix with the new scale. The bodies keep
    // their size.
    setPlacement(currentPosition(), getOrientation(), getCell(), false, false);
}

void GOBSmashable::startShake(f32 time, f32 amplitude)
{
    // shakeOffset is not cleared: if a shake is already running, the next updateShake still has to
    // take its last offset off.
    shakeRemaining = shakeDuration = time;
    shakeAmplitude = amplitude;
    if (time != 0.0f)
        setRumbleSound(true);
}

void GOBSmashable::updateShake(f32 dt)
{
    if (shakeRemaining == 0.0f)
        return;
    shakeRemaining -= dt;
    if (shakeRemaining <= 0.0f) {
        shakeRemaining = 0.0f;
        setRumbleSound(false);
    }
    // The offset of the last step is removed before a new one is added, which keeps the prop
    // around its true place. It is kept apart from rumbleOffset so the two don't undo each other.
    const Vec3 base = currentPosition() - shakeOffset;
    if (shakeRemaining == 0.0f) {
        setPlacement(base, getOrientation(), nullptr, false, false);
        shakeOffset = {};
        return;
    }
    // Fades in proportion to the time left: halfway through a shake of amplitude 3 it is 0.5 * 3 *
    // 0.1 = 0.15. The lower bound keeps a tiny duration from blowing up the quotient.
    const f32 k = shakeRemaining / std::max(shakeDuration, 0.001f) * shakeAmplitude * 0.1f;
    shakeOffset = jitter(k);
    setPlacement(base + shakeOffset, getOrientation(), nullptr, false, false);
}

void GOBSmashable::getTransform(Vec3& position, Quat& rotation) const
{
    getPosition(position);
    rotation = getOrientation();
}

// ---- the combat code's carried and thrown props ----

namespace {

bool isCarriableProp(fw::GameObjectBase* object)
{
    return GOBSmashable::of(object) != nullptr;
}

void runPropOnDeathScript(fw::GameObjectBase* object)
{
    if (GOBSmashable* prop = GOBSmashable::of(object))
        prop->runOnDeathScript();
}

void dropProp(fw::GameObjectBase* object)
{
    if (GOBSmashable* prop = GOBSmashable::of(object))
        prop->drop();
}

// A carried prop that a shot attack throws leaves its carrier as a dropped one does.
void throwCarriedProp(fw::GameObjectBase* object)
{
    dropProp(object);
}

// A prop's effect bodies, or an effect object's (the chests' triggers).
void setPhysicsInWorld(fw::GameObjectBase* object, bool inWorld, bool activate)
{
    if (GOBSmashable* prop = GOBSmashable::of(object))
        setObjectPhysicsInWorld(prop->mainEffect.getInstance(), inWorld, activate);
    else if (GOBEffect* effect = GOBEffect::of(object))
        setObjectPhysicsInWorld(effect->effectInstance(), inWorld, activate);
}

void setPropTransform(fw::GameObjectBase* object, const Vec3& position, const Quat& orientation)
{
    // The body is moved too; otherwise the next followBody would pull a loose prop back to where
    // its body stayed.
    if (GOBSmashable* prop = GOBSmashable::of(object))
        prop->setPlacement(position, orientation, nullptr, false, true);
}

void applyPropImpulse(fw::GameObjectBase* object, const Vec3& impulse, const Vec3& offset)
{
    if (GOBSmashable* prop = GOBSmashable::of(object))
        prop->applyImpulseAtOffset(impulse, offset);
}

bool propFirstBodyMass(fw::GameObjectBase* object, f32& mass)
{
    GOBSmashable* prop = GOBSmashable::of(object);
    const phys::RigidBody* body = prop ? prop->getFirstBody() : nullptr;
    if (!body)
        return false;
    // Written only when there is a body, so on false the caller's value stands.
    mass = body->mass();
    return true;
}

bool isThrowTarget(fw::GameObjectBase* object)
{
    GOBSmashable* prop = GOBSmashable::of(object);
    return prop && prop->isThrowAutoTarget();
}

void propContactHit(fw::GameObjectBase* object, fw::GameObjectBase* character, const void* contact,
                    void* extra)
{
    // The hook passes the contact untyped, so it must be a CharacterContact or null; the handler
    // then falls back to the prop's own position and a zero velocity.
    if (GOBSmashable* prop = GOBSmashable::of(object))
        prop->onCharacterContact(character, static_cast<const CharacterContact*>(contact), extra);
}

} // namespace

void GOBSmashable::installCombatHooks()
{
    // The combat code reaches props through these pointers and never needs this class's type, so
    // they have to be installed before it handles a carried or thrown object. The functions accept
    // objects of other kinds: of turns those into null, and the call then does nothing or answers
    // false.
    combatWorld::Hooks& hooks = combatWorld::hooks();
    hooks.throwCarriedProp = throwCarriedProp;
    hooks.isCarriableProp = isCarriableProp;
    hooks.runPropOnDeathScript = runPropOnDeathScript;
    hooks.dropProp = dropProp;
    hooks.setObjectPhysicsInWorld = setPhysicsInWorld;
    hooks.setPropTransform = setPropTransform;
    hooks.applyPropImpulse = applyPropImpulse;
    hooks.propFirstBodyMass = propFirstBodyMass;
    hooks.isThrowTarget = isThrowTarget;
    combatHost::hitHooks().contactHit = propContactHit;
}
