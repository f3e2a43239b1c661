/*
 * Runs a siege weapon from pad input to a projectile in flight. The per-frame update reads the
 * pad, builds up drawAmount, and on letting go only posts an event; launch then stores the power
 * and starts fireTimer. The update counts that timer, calls releaseAmmo partway through to turn
 * the stored power into an impulse, and reloads when the cycle is over. Between reload and release
 * the weapon keeps a weak reference to its prop, and lateUpdate pins that prop to the launch
 * point. Once thrown, the prop is forgotten by the weapon, and a separate physics action bends its
 * flight with the wind.
 */
#include "world/smash/GOBMultiWeapon.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "combat/ZUvoPadTranslator.h"
#include "core/Approach.h"
#include "core/Memory.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "input/InputMapping.h"
#include "input/PadState.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/World.h"
#include "scene/Node.h"
#include "scene/NodeGraphInstance.h"
#include "scene/nodes/TransformNode.h"
#include "world/EffectBasic.h"
#include "world/PlacedEffectSpawn.h"
#include "world/smash/GOBMultiSmash.h"
#include "world/smash/SmashRecord.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// The pad's button values the weapon reads.
constexpr int kFireButton = 3;
constexpr int kSwitchButton = 6;
constexpr int kSwitchButtonOther = 7;
constexpr int kTurnRightButton = 14;
constexpr int kTurnLeftButton = 15;
constexpr int kTurnStick = 0;

// With k at 2 the catapult draws 1.0 per second and reaches the full 2.0 in 2 seconds; the
// crossbow, with k at 4, needs 1 second.
constexpr f32 kDrawRate = 0.5f;    // times k per second
// A prop grows to full size in about 1.43 seconds on the catapult (1 / 0.7) and about 0.71 on the
// crossbow (1 / 1.4).
constexpr f32 kLoadRate = 0.35f;   // times k per second
constexpr f32 kButtonTurn = 0.25f; // radians per second
constexpr f32 kStickDeadZone = 0.1f;
constexpr f32 kConeCosine = 0.6f; // about 53.13 degrees either way of the placed facing
constexpr f32 kJoltAngle = 0.3f;
// The ammunition leaves after 0.275 seconds on the catapult and 0.1375 on the crossbow; the whole
// cycle below lasts 2 seconds and 1 second.
constexpr f32 kReleaseTime = 0.55f; // over k: the ammunition leaves, and the aim tween's length
constexpr f32 kCycleTime = 4.0f;    // over k: the throw cycle, after which the weapon reloads
constexpr f32 kLeastLoad = 0.001f;
constexpr f32 kSwitchBlend = 0.75f; // the side camera's blend time a switch waits for
constexpr f32 kThrownLife = 8.0f;   // seconds until a thrown ammunition breaks
constexpr Vec3 kGrowingScale = {0.001f, 0.001f, 0.001f};

// The launch point above the emitter (or 1 above the weapon without one); the crossbow's bolt
// also sits 0.5 along the emitter's forward row.
constexpr f32 kCatapultRaise = 0.25f;
constexpr f32 kCrossbowRaise = 0.95f;
constexpr f32 kCrossbowForward = 0.5f;
constexpr f32 kNoEmitterRaise = 1.0f;

// The throw. Reach: the target lies launchPower times this ahead. Spin: the offsets' scale j.
// Lift: the vertical speed clamp(0.14 d, 2, 8) times the kind's share. Strength: a draw from
// [292, 296) times the kind's factor, times the body's mass times the kind's mass factor.
constexpr f32 kGravity = -3.0f;
constexpr f32 kLiftPerUnit = 0.14f;
constexpr f32 kLiftMin = 2.0f;
constexpr f32 kLiftMax = 8.0f;
constexpr f32 kSpinShare = 0.3f;
constexpr f32 kStrengthMin = 292.0f;
constexpr f32 kStrengthMax = 296.0f;
constexpr f32 kCrossbowTilt = 0.065f; // radians about the launch rotation's X axis

struct KindThrow {
    f32 reach;
    f32 spin;
    f32 liftShare;
    f32 strength;
    f32 massFactor;
};
// A full draw of 2.0 aims the catapult 60 units ahead and the crossbow 30; the least shot, just
// above 0.1, aims them about 3 and 1.5 units ahead.
constexpr KindThrow kCatapultThrow = {30.0f, 0.01f, 0.7f, 1.85f, 1.0f / 150.0f};
constexpr KindThrow kCrossbowThrow = {15.0f, 0.002f, 0.3f, 0.3f, 0.1f};

constexpr f32 kTrailLife = 5.0f;
constexpr f32 kTrailFade = 2.0f;
// These two values are positions in the definition tables below, so reordering the tables means
// changing them too.
constexpr s32 kFireAmmo = 3;
constexpr s32 kCowAmmo = 2;

constexpr f32 kWindPush = 5.0f;
constexpr f32 kStrongWindPush = 15.0f;

const char* const kRockDefinitions[GOBMultiWeapon::kAmmoKinds] = {
    "multi_smash_ammo_rock_0", "multi_smash_ammo_rock_1", "multi_smash_ammo_rock_2",
    "multi_smash_ammo_rock_3"};
const char* const kBoltDefinitions[GOBMultiWeapon::kAmmoKinds] = {
    "multi_smash_ammo_bolt_0", "multi_smash_ammo_bolt_1", "multi_smash_ammo_bolt_2",
    "multi_smash_ammo_bolt_3"};

constexpr const char* kCatapultDrawSound = "menus/ingame_multiplayer/sounds/catapult_draw_back";
constexpr const char* kCrossbowDrawSound = "menus/ingame_multiplayer/sounds/crossbow_draw_back";
constexpr const char* kCowLaunchSound = "menus/ingame_multiplayer/sounds/cow_launch";
constexpr const char* kTrailEffect = "fx/fx_multi_ammotrail";
constexpr const char* kFireTrailEffect = "fx/fx_multi_ammotrail_fire";

GOBSmashable* spawnCastleAmmo(const Quat& rotation, s32 side, const Vec3& position,
                              const char* definitionName, const Vec3& scale)
{
    return GOBMultiSmash_Ammo::spawn(rotation, side, position, definitionName, scale);
}

// A weapon faces along the Y axis of its rotation. The cone test, the throw's target and the
// emitter's row 1 in getLaunchPoint all depend on that same axis.
Vec3 forwardOf(const Quat& q)
{
    Vec3 out;
    quatAxisY(out, q);
    return out;
}

// The turn by angle radians about Z, then the rotation.
Quat turnedAboutZ(const Quat& rotation, f32 angle)
{
    const Quat turn = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
    Quat out;
    quatMultiply(out, turn, rotation);
    return out;
}

// The 'wave' of the name once, unplaced; nothing when it is not loaded.
void playSound(const char* name)
{
    const auto* sound = static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
    if (sound)
        SoundVoices::playOneShot(nullptr, sound, 0, Vec3{0.0f, 0.0f, 0.0f});
}

// The comparison also fails for a length that is not a number, so such a vector comes back as zero
// instead of spreading into a force.
Vec3 unitOrZero(const Vec3& v)
{
    const f32 length = vec3Length(v);
    return length > 0.0f ? v * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

Vec3 game(const phys::Vec3& v)
{
    return {v.x, v.y, v.z};
}

phys::Vec3 kit(const Vec3& v)
{
    return {v.x, v.y, v.z};
}

// The body's world holds the action from now on; without one the action goes.
void addFlightAction(phys::RigidBody* body)
{
    // A body that is not in a world yet falls back to the current physics world, so a throw can
    // still get its wind.
    phys::World* world = body->world();
    if (!world) {
        const PhysicsWorld* current = currentPhysicsWorld();
        world = current ? current->kitWorld() : nullptr;
    }
    MultiAmmoFlightAction* action = MultiAmmoFlightAction::create(body);
    if (!action)
        return;
    if (world)
        world->addAction(action);
    // Gives back the reference that came with create. It has to follow addAction, because dropping
    // it earlier could destroy the action before the world holds it.
    action->removeReference();
}

} // namespace

// May be replaced at run time, or set to null, in which case reloadAmmo loads nothing.
GOBMultiWeapon::AmmoSpawner GOBMultiWeapon::ammoSpawner = spawnCastleAmmo;

void* GOBMultiWeapon::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GOBMultiWeapon::operator delete(void* block)
{
    memFree(block);
}

GOBMultiWeapon* GOBMultiWeapon::spawnMultiWeapon(const char* definitionName, const Vec3& position,
                                                 const Quat& orientation, s32 sideIndex)
{
    zym::Cell* cell = nullptr;
    fw::GameObjectBase* made = spawnPlacedEffect(kTypeId, definitionName, position, orientation, 1.0f, cell);
    GOBMultiWeapon* weapon = of(made);
    if (!weapon) {
        // Another class under the id cannot be set up as a weapon.
        GameObjectManager::instance().deleteObject(made);
        return nullptr;
    }
    // If the constructor has already run init for side -1, this call runs it again with the real
    // side and cell. That is why init puts the draw, load and emitter state back to empty before
    // building anything.
    weapon->init(cell, position, orientation, sideIndex);
    return weapon;
}

fw::GameObjectBase* GOBMultiWeapon::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBMultiWeapon(ZUvoGameObjectInit(*record, nullptr));
}

GOBMultiWeapon* GOBMultiWeapon::of(fw::GameObjectBase* object)
{
    GameObject* game = GameObject::of(object);
    return game ? game->asMultiWeapon() : nullptr;
}

const char* GOBMultiWeapon::ammoDefinition(bool catapult, s32 kind)
{
    const s32 index = kind >= 1 && kind < kAmmoKinds ? kind : 0;
    return catapult ? kRockDefinitions[index] : kBoltDefinitions[index];
}

GOBMultiWeapon::GOBMultiWeapon(const ZUvoGameObjectInit& init) : GOBEffect(init)
{
    Tween::reset(aimTween);
    loadedAmmo.reset();
    const fw::GameObjectInitData& record = init.data;
    // The parameter named init hides the method, so the call needs the explicit this.
    if (record.definition || record.objectTemplate)
        this->init(record.cell, record.position, record.orientation, -1);
}

GOBMultiWeapon::~GOBMultiWeapon()
{
    GameObjectManager& manager = GameObjectManager::instance();
    manager.removeFromGroup(kGroupWeapons, this);
    manager.removeFromGroup(kGroupLateUpdate, this);
    // The effect was started with a pointer to effectSource, which is a member, so it has to be
    // stopped here while that member still exists.
    startEffect(nullptr, nullptr);
    emitter = nullptr;
    emitterInstance = nullptr;
    loadedAmmo.reset();
    effectSource.handles.clear();
}

void GOBMultiWeapon::init(zym::Cell* cell, const Vec3& at, const Quat& turn, s32 sideIndex)
{
    // No ammunition is spawned during setup. The first update that has a pad finds nothing loaded
    // and fireTimer at 0, and reloads then.
    isControlled = false;
    side = sideIndex;
    playerIndex = sideIndex;
    drawAmount = launchPower = fireTimer = firingValue = loadProgress = 0.0f;
    loadedAmmo.reset();
    ammoKind = 0;
    emitter = nullptr;
    emitterInstance = nullptr;
    // The cone stays centred on this placed facing however the weapon turns later; only another
    // init moves it.
    baseForward = forwardOf(turn);
    place(cell, at, turn, 1.0f);
    setLocation(new ZUvoLocation(at, turn, cell));
    const char* effectName = getPropString("effectName", nullptr);
    startEffect(effectName, &effectSource);
    // Must be settled before anything calls speed() or picks a definition, since both depend on
    // it. A missing effect name gives a crossbow.
    isCatapult = effectName && std::strstr(effectName, "catapult");
    // The node can only be looked up after startEffect, and the instance is remembered with it so
    // getLaunchPoint can tell when the effect has been replaced.
    if (NodeGraphInstance* instance = effectInstance()) {
        emitter = instance->findNodeByName(kEmitterNode);
        emitterInstance = emitter ? instance : nullptr;
    }
    if (!pendingDelete) {
        GameObjectManager& manager = GameObjectManager::instance();
        manager.addToGroup(kGroupWeapons, this);
        manager.addToGroup(kGroupLateUpdate, this);
    }
}

bool GOBMultiWeapon::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId == kInterfaceTransform) {
        // The pointer leaves as void*, so it is first converted to the exact base type that
        // callers cast back to. Storing the provider's own address could be off if the base does
        // not sit at its start.
        out = static_cast<AimTarget*>(&transformProvider);
        return true;
    }
    return ZUvoGameObject::getInterface(interfaceId, out); // 0: the object
}

bool GOBMultiWeapon::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId == kInterfaceTransform) {
        out = static_cast<AimTarget*>(&transformProvider);
        return true;
    }
    return ZUvoGameObject::queryInterface(interfaceId, out);
}

void* GOBMultiWeapon::asKind(GameObjectKind kind)
{
    return kind == GameObjectKind::MultiWeapon ? this : GOBEffect::asKind(kind);
}

// The reference is weak and the prop can go at other hands, so callers ask again each time and
// check for null rather than keeping the result between frames.
GOBSmashable* GOBMultiWeapon::loadedAmmunition() const
{
    return GOBSmashable::of(loadedAmmo.target());
}

bool GOBMultiWeapon::insideCone(const Quat& candidate) const
{
    return vec3Dot(forwardOf(candidate), baseForward) > kConeCosine;
}

// A turn that would leave the cone is dropped whole, not shortened to the edge. Only turns made
// here are limited; the aim tween sets its orientation directly.
void GOBMultiWeapon::turnBy(f32 angle)
{
    const Quat candidate = turnedAboutZ(rotation, angle);
    if (insideCone(candidate))
        setOrientation(candidate);
}

void GOBMultiWeapon::update(f32 dt)
{
    InputMapping* mapping = playerInputMappingHook ? playerInputMappingHook(playerIndex) : nullptr;
    PadState* pad = mapping ? mapping->getPadState() : nullptr;
    if (!pad)
        return;
    const smash::SmashRecord& record = smash::smashRecord();
    // Leaving the play state counts as letting go of the button, so a draw in progress ends in
    // this update even if the button is still down.
    const bool fireHeld = pad->value[kFireButton] > 0.0f && record.active && record.state == smash::MS_PLAY;
    const f32 k = speed();

    // The pause menu blocks only the controls; loading, the release test and the timers below
    // still run.
    if (isControlled && !smashHost::pauseMenuShown())
        readControls(dt, fireHeld, *mapping, *pad);

    if (loadProgress != 1.0f) {
        // The clamp makes loadProgress land on exactly 1.0, which the equality tests here, in
        // readControls and in launch rely on.
        loadProgress = std::min(loadProgress + k * dt * kLoadRate, 1.0f);
        if (GOBSmashable* ammo = loadedAmmunition())
            ammo->setScale(loadProgress);
        else
            loadProgress = 1.0f;
    }

    // The release, or a full draw, or a weapon no longer in hand: the shot goes off.
    if (drawAmount != 0.0f && !(isControlled && fireHeld && drawAmount < kFullDraw)) {
        // A draw of 0.1 or less is discarded without an event: on the catapult that is a press of
        // about a tenth of a second.
        if (drawAmount > kLeastShot)
            smashHost::raiseWeaponEvent(isCatapult, side, 0, drawAmount, rotation);
        drawAmount = 0.0f;
    }

    if (aimTween.timing.elapsed < aimTween.timing.duration) {
        Tween::update(aimTween, dt);
        setOrientation(aimTween.value);
    }

    // The release runs in the one update where the timer crosses releaseAt. For a catapult, going
    // from 0.270 to 0.286 crosses 0.275; the next update starts past it, so the throw cannot
    // repeat. A long frame cannot skip it either.
    if (fireTimer != 0.0f) {
        const f32 before = fireTimer;
        fireTimer = before + dt;
        const f32 releaseAt = kReleaseTime / k;
        if (before < releaseAt && releaseAt <= fireTimer)
            releaseAmmo();
    }

    const f32 cycle = kCycleTime / k;
    // An empty weapon reloads when idle or when the cycle is over, so after a throw it stays empty
    // for the rest of the cycle. If the spawner returns null, the timer is back at 0 and the next
    // update tries again. A weapon that is loaded when the cycle ends only has its timer cleared.
    if (!loadedAmmunition()) {
        if (fireTimer == 0.0f || fireTimer >= cycle) {
            reloadAmmo(0.0f, nullptr);
            fireTimer = 0.0f;
        }
    } else if (fireTimer >= cycle) {
        fireTimer = 0.0f;
    }

    ZUvoGameObject::update(dt);
}

void GOBMultiWeapon::readControls(f32 dt, bool fireHeld, const InputMapping& mapping, PadState& pad)
{
    // Drawing needs a fully grown prop and no throw cycle running. The sound plays only on the
    // first step, while drawAmount is still 0.
    if (loadedAmmunition() && fireTimer == 0.0f && loadProgress == 1.0f && fireHeld) {
        if (drawAmount == 0.0f)
            playSound(isCatapult ? kCatapultDrawSound : kCrossbowDrawSound);
        // The draw stops at the full draw, so the shot it posts has at most that power.
        drawAmount = std::min(drawAmount + speed() * dt * kDrawRate, kFullDraw);
    }

    const Vec2* stickValue = mapping.getStick(kTurnStick);
    const f32 x = stickValue->x;
    const bool left = pad.value[kTurnLeftButton] > 0.0f;
    const bool right = pad.value[kTurnRightButton] > 0.0f;
    if (left || right || std::fabs(x) > kStickDeadZone) {
        // Both buttons together cancel out. The stick takes over when its deflection is larger
        // than the button rate: with left held, x = 0.2 keeps 0.25 radians per second, while x =
        // 0.5 replaces it with -0.125.
        f32 turn = (left ? kButtonTurn : 0.0f) + (right ? -kButtonTurn : 0.0f);
        if (std::fabs(x) > std::fabs(turn))
            turn = -kButtonTurn * x;
        turnBy(turn * dt);
    }

    if (inputPressedOnce(pad, kSwitchButton) || inputPressedOnce(pad, kSwitchButtonOther))
        switchWeapon();
}

void GOBMultiWeapon::switchWeapon()
{
    // The first other weapon on the same side is taken, so with two per side the button toggles
    // between them.
    GameObjectManager::ObjectList weapons;
    GameObjectManager::instance().copyGroup(kGroupWeapons, weapons);
    GOBMultiWeapon* other = nullptr;
    for (fw::GameObjectBase* object : weapons) {
        GOBMultiWeapon* weapon = of(object);
        if (weapon && weapon != this && weapon->side == side) {
            other = weapon;
            break;
        }
    }
    // The side's camera must be nearly done blending toward this weapon first.
    if (!other || smashHost::cameraBlendTime(side) < kSwitchBlend)
        return;
    // The controls are read before the release test in update, so giving up control here lets go
    // any draw in progress within the same update.
    isControlled = false;
    other->isControlled = true;
    smashHost::setFollowedObject(side, other);
}

void GOBMultiWeapon::lateUpdate(f32)
{
    GOBSmashable* ammo = loadedAmmunition();
    if (!ammo)
        return;
    Vec3 at;
    // getLaunchPoint leaves the rotation alone when there is no emitter, so it needs a valid
    // starting value.
    Quat turn = kQuatIdentity;
    getLaunchPoint(at, &turn);
    // The body moves along, so the throw starts where the ammunition shows.
    ammo->setPlacement(at, turn, nullptr, false, true);
}

void GOBMultiWeapon::launch(f32 power)
{
    // A power that is not a number would carry into the bodies' velocities.
    if (!std::isfinite(power))
        return;
    // A partly grown prop is not thrown: it is deleted and replaced by a full-size one of the
    // default definition. A special kind that is still growing is therefore lost.
    GOBSmashable* ammo = loadedAmmunition();
    if (!ammo || loadProgress != 1.0f)
        ammo = reloadAmmo(1.0f, nullptr);
    if (!ammo)
        return;
    if (GOBMultiSmash_Ammo* castleAmmo = ammo->asMultiAmmo())
        castleAmmo->launched = true;
    smashHost::onWeaponFired(this);
    launchPower = power;
    // Any nonzero value marks the cycle as running, since 0 means idle; the throw itself happens
    // later, in update.
    fireTimer = 0.001f;
    firingValue = 1.0f;
}

void GOBMultiWeapon::aimAt(const Quat& target)
{
    // Value, start and end all take the current rotation first, so the turn begins from where the
    // weapon points now and not from an earlier aim.
    Tween::reset(aimTween);
    aimTween.value = aimTween.from = aimTween.to = rotation;
    Tween::startQuat(aimTween, target, kReleaseTime / speed(), EASE_IN_OUT);
}

void GOBMultiWeapon::spawnAmmo(s32 kind)
{
    // reloadAmmo clears ammoKind when it deletes the old prop, so the new kind may only be stored
    // after this call.
    reloadAmmo(loadProgress, ammoDefinition(isCatapult, kind));
    // The kinds the table knows; any other loads the normal ammunition.
    ammoKind = kind >= 1 && kind < kAmmoKinds ? kind : 0;
}

void GOBMultiWeapon::jolt()
{
    turnBy(randomRange(-kJoltAngle, kJoltAngle));
}

void GOBMultiWeapon::resetCharge()
{
    // Clearing fireTimer also cancels a throw that has not left yet. The loaded prop stays, and
    // starts growing again from the next update because loadProgress is 0.
    drawAmount = launchPower = fireTimer = firingValue = loadProgress = 0.0f;
}

GOBSmashable* GOBMultiWeapon::reloadAmmo(f32 load, const char* definitionName)
{
    // The old prop goes before its replacement appears at the same launch point.
    if (GOBSmashable* old = loadedAmmunition()) {
        GameObjectManager::instance().deleteObject(old);
        loadedAmmo.reset();
        ammoKind = 0;
    }
    Vec3 at;
    Quat turn = kQuatIdentity;
    getLaunchPoint(at, &turn);
    const char* definition = definitionName ? definitionName : ammoDefinition(isCatapult, 0);
    GOBSmashable* ammo = ammoSpawner ? ammoSpawner(turn, side, at, definition, kGrowingScale) : nullptr;
    loadedAmmo.set(ammo);
    // Keeps the load between 0.001 and 1, so a fresh prop never gets a scale of zero. A load of
    // 0.4 is kept as it is.
    loadProgress = load == 0.0f ? kLeastLoad : std::min(load, 1.0f);
    if (ammo) {
        ammo->setScale(loadProgress);
        ammo->timeTillDeath = 0.0f;
    }
    return ammo;
}

void GOBMultiWeapon::getLaunchPoint(Vec3& at, Quat* turn) const
{
    const NodeGraphInstance* instance = effectInstance();
    // The emitter pointer is not owned and may outlive its node, so the instances are compared
    // before the node is touched.
    if (!emitter || !instance || instance != emitterInstance) {
        at = position + Vec3{0.0f, 0.0f, kNoEmitterRaise};
        return;
    }
    Matrix44 m;
    mat44Identity(m);
    if (TransformNode* transform = emitter->asTransform())
        m = transform->group.worldMatrix;
    if (turn)
        quatFromMatrix(*turn, m);
    // The raise runs along world Z however the emitter is tilted, while the crossbow's forward
    // shift follows the emitter's own Y row.
    at = m.row(3) + Vec3{0.0f, 0.0f, isCatapult ? kCatapultRaise : kCrossbowRaise};
    if (!isCatapult)
        at = at + m.row(1) * kCrossbowForward;
}

void GOBMultiWeapon::releaseAmmo()
{
    GOBSmashable* ammo = loadedAmmunition();
    if (!ammo) {
        // Nothing left to throw (the prop went early): the cycle still ends as a throw would.
        launchPower = 0.0f;
        firingValue = 0.0f;
        return;
    }
    const f32 k = speed();
    // The aim tween and the release have the same length, but fireTimer starts at 0.001, so the
    // release can come while the tween still has a little left. A step of the full length finishes
    // it, so the throw uses the final aim.
    if (aimTween.timing.elapsed < aimTween.timing.duration) {
        Tween::update(aimTween, kReleaseTime / k);
        setOrientation(aimTween.value);
    }

    Vec3 start;
    Quat startTurn = kQuatIdentity;
    getLaunchPoint(start, &startTurn);
    ammo->setPlacement(start, startTurn, nullptr, true, false);

    const KindThrow& kind = isCatapult ? kCatapultThrow : kCrossbowThrow;
    const Vec3 target = position + forwardOf(rotation) * (launchPower * kind.reach);
    // For the catapult r1 lies in [0.01, 0.02) and the other two within 0.003 of zero; for the
    // crossbow r1 lies in [0.002, 0.004) and the others within 0.0006.
    const f32 j = kind.spin;
    const f32 r1 = randomRange(j, 2.0f * j);
    const f32 r2 = randomRange(-j, j) * kSpinShare;
    const f32 r3 = randomRange(-j, j) * kSpinShare;

    Vec3 from;
    ammo->getPosition(from);
    const f32 dx = target.x - from.x;
    const f32 dy = target.y - from.y;
    // Only the horizontal distance sets the lift. A catapult shot of 60 units gives 8.4, clamped
    // to 8 and scaled by 0.7 to 5.6; a crossbow shot of 30 gives 4.2, scaled by 0.3 to 1.26.
    const f32 d = std::sqrt(dx * dx + dy * dy);
    const f32 vz = std::clamp(d * kLiftPerUnit, kLiftMin, kLiftMax) * kind.liftShare;
    Vec3 velocity;
    ballisticVelocityForSpeed(velocity, from, target, vz, kGravity);

    const f32 strength = randomRange(kStrengthMin, kStrengthMax) * kind.strength;
    const phys::RigidBody* body = ammo->getFirstBody();
    // Scaling by the body's mass makes heavy and light props leave at the same speed for the same
    // draw. A missing body or a mass of 0 uses a factor of 1.
    const f32 mass = body && body->mass() != 0.0f ? body->mass() * kind.massFactor : 1.0f;

    if (!isCatapult) {
        Vec3 axis;
        quatAxisX(axis, startTurn);
        const f32 lengthSquared = vec3Dot(axis, axis);
        // Skips the tilt when the axis is too short to normalize, which would otherwise divide by
        // zero or close to it.
        if (lengthSquared * kCrossbowTilt >= FLT_MIN) {
            const Vec3 unit = axis * (1.0f / std::sqrt(lengthSquared));
            const f32 s = std::sin(kCrossbowTilt * 0.5f);
            const Quat tilt = {unit.x * s, unit.y * s, unit.z * s, std::cos(kCrossbowTilt * 0.5f)};
            Vec3 tilted;
            quatRotateVector(tilted, tilt, velocity);
            velocity = tilted;
        }
    }

    // Pushing slightly away from the body's origin is what gives the prop its spin; a larger
    // offset turns it faster.
    ammo->applyImpulseAtOffset(velocity * (strength * mass), {r3, r2, r1});
    ammo->timeTillDeath = kThrownLife;

    Vec3 at;
    ammo->getPosition(at);
    if (isCatapult) {
        const char* trail = ammoKind == kFireAmmo ? kFireTrailEffect : kTrailEffect;
        if (EffectBasic* effect = EffectBasic::spawn(trail, ammo->getCell(), at, kTrailLife, kTrailFade,
                                                     nullptr, false, ammo->getOrientation(), 1.0f))
            effect->keepTo(ammo);
    }
    if (ammoKind == kCowAmmo)
        playSound(kCowLaunchSound);

    // Cleared only now because the trail and the cow sound above still read ammoKind. Forgetting
    // the prop stops lateUpdate from pulling it back to the launch point, and lets update reload
    // at the end of the cycle.
    launchPower = 0.0f;
    loadedAmmo.reset();
    ammoKind = 0;
    if (phys::RigidBody* first = ammo->getFirstBody())
        addFlightAction(first);
    firingValue = 0.0f;
}

void GOBMultiWeapon::writeEffectInputs(std::vector<f32>& values)
{
    const f32 inputs[2] = {firingValue, speed()};
    // A shorter list receives only what fits, and entries past the second are left untouched.
    for (std::size_t i = 0; i < values.size() && i < 2; ++i)
        values[i] = inputs[i];
}

MultiAmmoFlightAction* MultiAmmoFlightAction::create(phys::RigidBody* body)
{
    return body ? new MultiAmmoFlightAction(body) : nullptr;
}

// With wind (3, 0, 0), velocity (0, 10, 0) and mass 4, the directions are (1, 0, 0) and (0, 1, 0),
// nothing is taken off, and the force is (10, 0, 0), or (30, 0, 0) in strong wind. Wind straight
// along the flight path gives no force, and a body at rest gets the full push. The mass is held at
// 0 or above so the square root stays a number.
Vec3 MultiAmmoFlightAction::forceFor(const Vec3& wind, const Vec3& velocity, f32 mass, bool strongWind)
{
    const Vec3 w = unitOrZero(wind);
    const Vec3 v = unitOrZero(velocity);
    const Vec3 across = w - v * vec3Dot(v, w);
    return across * (std::sqrt(std::max(mass, 0.0f)) * (strongWind ? kStrongWindPush : kWindPush));
}

void MultiAmmoFlightAction::applyAction(float dt)
{
    // Fixed and keyframed bodies take no push.
    phys::RigidBody* body = entity();
    if (!body || body->inverseMass() <= 0.0f)
        return;
    const smash::SmashRecord& record = smash::smashRecord();
    const Vec3 force =
        forceFor(record.wind, game(body->linearVelocity()), body->dynamicMass(), record.pirateEffect != 0.0f);
    // Multiplying by the step length turns the force into that step's impulse, so the total push
    // over time hardly depends on the step rate.
    body->applyLinearImpulse(kit(force * dt));
}
