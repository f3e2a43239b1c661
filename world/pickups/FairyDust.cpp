/*
 * Runs fairy-dust motes from spawn to deletion, split between two updates that talk through the
 * mote's fields. The behaviour moves the mote, collects or fades it, and ends by setting expiring;
 * the object's own update keeps the clocks, records the lastPlayerPos that homing aims at, and
 * deletes the mote once expiring is set and burstTimer is below 0. A spawn first makes the object
 * with its behaviour, then enforces the mote limit, then places the mote and starts its motion and
 * effect. The two sounds have repeat guards, which block a sound until updateSoundCooldowns has
 * run them down.
 */
#include "world/pickups/FairyDust.h"

#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "combat/Combat.h"
#include "combat/CombatGlobals.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/PhysicsWorld.h"
#include "platform/os/Os.h"
#include "world/pickups/PesterFairy.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kDustEffect = "fx/fx_fairydust";
constexpr const char* kBurstEffect = "fx/fx_fairydust_burst";
constexpr const char* kOutSound = "sounds/fairydust_out";
constexpr const char* kInSound = "sounds/fairydust_in";
constexpr u32 kMoteMotion = KM_COLLIDE | KM_BOUNCE;
constexpr f32 kMoteGravity = -11.8f;
constexpr f32 kPlainRadius = 0.09f;
constexpr f32 kPesterRadius = 0.5f;
constexpr f32 kPesterWorth = 100.0f;
constexpr f32 kBurstSeconds = 1.0f;
constexpr f32 kSeenAge = 0.5f; // parameter 1 turns on
// The step of one homing update at speed factor 1.0. It is not multiplied by dt, so the approach
// depends on how many updates run, not on the seconds between them.
constexpr f32 kHomingStep = 0.22f;
constexpr f32 kHomingSpeedUp = 0.1f; // per frame
constexpr f32 kArrivalScale = 0.25f;
constexpr f32 kFadeRate = 2.0f;
constexpr f32 kGoneScale = 0.005f;
// A speed of 0.15, squared, so that the test needs no square root.
constexpr f32 kStillSpeedSquared = 0.0225f;
constexpr f32 kRiseAcceleration = 0.5f;
constexpr f32 kSettleAcceleration = -3.75f;
constexpr f32 kGroundReach = 4000.0f;
constexpr f32 kHoverClearanceSquared = 0.05f;

// The player's fighting character, when there is one.
Combat* playerCharacter()
{
    return Combat::findPlayerCombat();
}

Vec3 positionOf(const fw::GameObjectBase& object)
{
    Vec3 at;
    object.getPosition(at);
    return at;
}

void playGuarded(const char* name, f32& guard, f32 interval, const Vec3& position)
{
    if (guard > 0.0f)
        return;
    // Set before the lookups, so a sound that is not found or gets no voice also waits out the
    // interval before the next try.
    guard = interval;
    const auto* wave = static_cast<const SoundDefinition*>(ResourceManager::find(name, kSoundDefinitionTag));
    if (!wave)
        return;
    SoundVoice* voice = SoundVoices::start(nullptr, wave, kVoiceFlag3D);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition(position);
    voice->setVolume(0.0f);
    if (Combat* player = playerCharacter(); player && combat::attackLevelOf(player->control()) >= 1)
        voice->setPitch(-1.0f);
    voice->play(0.0f);
    voice->release();
}

// The mover stands where the effect was last placed, turned the same way.
bool atEffect(const KnockbackMover& mover, const EffectEmitter& effect)
{
    const Vec3& p = mover.position;
    const Quat& q = mover.orientation;
    return p.x == effect.position.x && p.y == effect.position.y && p.z == effect.position.z &&
           q.x == effect.rotation.x && q.y == effect.rotation.y && q.z == effect.rotation.z &&
           q.w == effect.rotation.w;
}

// Marks the oldest live mote evicted once more than kLiveMoteCapacity are not.
void enforceMoteLimit()
{
    // A new mote has joined the group in its constructor, so with 24 others the count is 25 and
    // one is marked. A call marks at most one, which keeps pace because spawn and setup call it
    // once per mote. Equal ages keep the first in group order. Marking leaves the deletion to the
    // mote's own updates, so nothing is destroyed during this walk.
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(GOBPickup::kGroup, group))
        return;
    s32 count = 0;
    OBJFairyDust* oldest = nullptr;
    for (fw::GameObjectBase* object : group) {
        GOBPickup* pickup = GOBPickup::of(object);
        OBJFairyDust* mote = pickup ? pickup->asFairyDust() : nullptr;
        if (!mote || mote->evicted)
            continue;
        ++count;
        if (!oldest || mote->age > oldest->age)
            oldest = mote;
    }
    if (count > kLiveMoteCapacity && oldest)
        oldest->evicted = 1;
}

s32 behaviorOfKind(s32 kind)
{
    return kind == kMotePester ? OBJFairyDust::kBehaviorPester : OBJFairyDust::kBehaviorDust;
}

// Steps 4 to 10 of a spawn: motion, spreads, lifetime, effect, group.
void startMote(OBJFairyDust& mote, const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 kind,
               f32 amount)
{
    KnockbackMover& mover = mote.mover;
    mover.start(nullptr, kMoteMotion);
    mover.position = position;
    mover.orientation = rotation;
    // The symmetric spread keeps both sideways speeds at 1.25 or more, so a mote leaves its spot
    // along x and y alike.
    mover.velocity = {randomSpread(true, 1.25f, 3.0f), randomSpread(true, 1.25f, 3.0f),
                      crtRandomRange(1.25f, 3.0f)};
    mover.acceleration = {0.0f, 0.0f, kMoteGravity};
    mover.bounceFactor = crtRandomRange(0.35f, 0.55f);
    mover.radius = kind == kMotePester ? kPesterRadius : kPlainRadius;
    mote.cell = cell;
    mote.lifetime = kind == kMotePester ? 0.0f : crtRandomRange(6.0f, 7.5f);
    mote.amount = amount;
    mote.dustEffect.place(position, rotation, 1.0f, pickupCellId(cell));
    mote.dustEffect.play(kDustEffect, 0, &mote.effectParams);
    mote.kindValue = f32(kind);
    mote.effectParams.setParam(0, f32(kind));
    mote.effectParams.setParam(1, 0.0f);
    if (!mote.pendingDelete)
        GameObjectManager::instance().addToGroup(OBJFairyDust::kDrawGroup, &mote);
}

} // namespace

f32 randomSpread(bool symmetric, f32 a, f32 b)
{
    const f32 r = f32(os::crtRand());
    if (!symmetric)
        return a + r * (b - a) / f32(os::kCrtRandMax);
    // The draw covers [-|b|, |b|] evenly, then values too near 0 are pushed out to |a|. With a =
    // 1.25 and b = 3, r = 0 gives -3, r = 8192 about -1.5, and r = 16384 lands just above 0 and
    // becomes 1.25. About 42% of such draws therefore end exactly on -1.25 or 1.25.
    const f32 reach = std::fabs(b);
    f32 x = -reach + r * 2.0f * reach / f32(os::kCrtRandMax);
    if (std::fabs(x) < std::fabs(a))
        x = x < 0.0f ? -std::fabs(a) : std::fabs(a);
    return x;
}

// ---- the mote ----

fw::GameObjectBase* OBJFairyDust::create(const fw::GameObjectInitData* record)
{
    (void)record;
    return new OBJFairyDust;
}

OBJFairyDust::OBJFairyDust() = default;

OBJFairyDust::~OBJFairyDust()
{
    GameObjectManager::instance().removeFromGroup(kDrawGroup, this);
    dustEffect.stop();
    burstEffect.stop();
}

void OBJFairyDust::update(f32 dt)
{
    burstTimer -= dt;
    age += dt;
    effectParams.setParam(0, kindValue);
    if (age >= kSeenAge)
        effectParams.setParam(1, 1.0f);
    // burstTimer starts at 0 and falls with each update, so a mote that faded or was evicted goes
    // at the object's next update, while a collected one, its timer set to 1.0, stays about a
    // second for its burst. pendingDelete keeps the deletion from being requested twice.
    if (expiring && burstTimer < 0.0f) {
        if (!pendingDelete) {
            burstEffect.stop();
            GameObjectManager::instance().removeFromGroup(kDrawGroup, this);
            GameObjectManager::instance().deleteObject(this);
        }
        return;
    }
    Combat* player = playerCharacter();
    if (!player)
        return;
    const Vec3 at = positionOf(*player);
    if (burstTimer > 0.0f)
        burstEffect.setTransform(at, kQuatIdentity, 1.0f);
    // Homing, arrival and collection read this copy, so they work with where the player stood at
    // this object's last update. It keeps its old value while there is no player.
    lastPlayerPos = at;
}

bool OBJFairyDust::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    if (command.id == kBehaviorDust) {
        behavior = new FairyDustBehavior(command, *this);
        return true;
    }
    if (command.id == kBehaviorPester) {
        behavior = new PesterFairyBehavior(command, *this);
        return true;
    }
    return GameObject::createBehavior(command, behavior);
}

// ---- the mote's behaviour ----

FairyDustBehavior::FairyDustBehavior(BehaviorCommand& command, OBJFairyDust& mote) : BehaviorBase(command)
{
    // A weak link, so the methods test target() before they touch the mote.
    owner.set(&mote);
}

bool FairyDustBehavior::reachedTarget() const
{
    const OBJFairyDust* mote = owner.target();
    return mote && vec3LengthSq(mote->mover.position - mote->lastPlayerPos) <= kReachedSquared;
}

bool FairyDustBehavior::playerInRange() const
{
    const OBJFairyDust* mote = owner.target();
    Combat* player = playerCharacter();
    if (!mote || !player)
        return false;
    // Measured to the player's present position, unlike reachedTarget, which uses the stored one.
    const f32 radius = player->dustPouch.dustPickupRadius;
    return vec3LengthSq(mote->mover.position - positionOf(*player)) <= radius * radius;
}

void FairyDustBehavior::finishMote()
{
    if (OBJFairyDust* mote = owner.target()) {
        mote->expiring = 1;
        mote->dustEffect.stop();
    }
    finish();
}

void FairyDustBehavior::collect()
{
    OBJFairyDust* mote = owner.target();
    Combat* player = playerCharacter();
    if (!mote || !player)
        return;
    f32 worth = 1.0f;
    if (mote->kindValue == f32(kMoteValued))
        worth = mote->amount;
    else if (mote->kindValue == f32(kMotePester))
        worth = kPesterWorth;
    // With an amount of 5 and a fairyDustFactor of 1.5, the valued kind adds 7.5, a plain mote 1.5
    // and the pester kind 150.
    PlayerMeters::add(player->dustPouch, worth * player->fairyDustFactor, kPlayerMeterFairyDust);
    FairyDust::playIn(mote->lastPlayerPos);
    mote->burstEffect.place(mote->lastPlayerPos, kQuatIdentity, 1.0f, pickupCellId(player->getCell()));
    mote->burstEffect.play(kBurstEffect, 0, &mote->effectParams);
    // Without this the timer would already be below 0, and the object would delete itself and its
    // burst at its next update.
    mote->burstTimer = kBurstSeconds;
    finishMote();
}

void FairyDustBehavior::update(f32 dt)
{
    OBJFairyDust* mote = owner.target();
    if (!mote)
        return;
    sinceStart += dt;
    // An evicted mote, or one left without a player, ends here and adds nothing to the meters.
    if (mote->evicted || !playerCharacter()) {
        finishMote();
        return;
    }
    if (homing) {
        const Vec3 toPlayer = mote->lastPlayerPos - mote->mover.position;
        const f32 distance = vec3Length(toPlayer);
        const Vec3 direction = distance > 0.0f ? toPlayer * (1.0f / distance) : toPlayer;
        // speed starts at 0 and grows by 0.1 per update, so the steps are 0, 0.022, 0.044 and so
        // on; ten updates cover 0.99 if the mote has not arrived before.
        const Vec3 step = direction * (kHomingStep * speed);
        // A step pointing against the last one means the mote has passed the player. This catches
        // fast steps that jump over the 0.15 arrival distance; the zero first step cannot trigger
        // it.
        const bool overshot = vec3Dot(step, lastStep) < 0.0f;
        // A mote that started homing where the player stood has arrived.
        const f32 t = startDistance > 0.0f ? std::clamp(distance / startDistance, 0.0f, 1.0f) : 1.0f;
        // Shrinks the effect from 1.0 at the start to 0.25 at the player; halfway, t = 0.5 gives
        // 0.625.
        const f32 scale = (1.0f - t) * kArrivalScale + t;
        mote->setPosition(mote->mover.position + step);
        speed += kHomingSpeedUp;
        lastStep = step;
        if (!reachedTarget() && !overshot) {
            mote->dustEffect.setTransform(mote->mover.position, mote->mover.orientation, scale);
            return;
        }
        collect();
        return;
    }
    f32 step = dt;
    mote->mover.update(step);
    if (sinceStart >= kAttractAge) {
        if (mote->lifetime > 0.0f && sinceStart >= mote->lifetime) {
            // The scale kept in the effect is the fade's progress: from 1.0 it loses 2.0 per
            // second and ends the mote after about half a second. Returning here skips the range
            // test, so a fading mote no longer homes, and skips hover, which would set the scale
            // back to 1.0.
            EffectEmitter& dust = mote->dustEffect;
            dust.setTransform(dust.position, dust.rotation, dust.scale - kFadeRate * dt);
            if (dust.scale < kGoneScale)
                finishMote();
            return;
        }
        if (playerInRange()) {
            startDistance = vec3Length(mote->mover.position - positionOf(*playerCharacter()));
            mote->mover.enabled = false;
            homing = 1;
            return;
        }
    }
    hover(*mote);
}

void FairyDustBehavior::hover(OBJFairyDust& mote)
{
    KnockbackMover& mover = mote.mover;
    // A mote at rest leaves its effect where it stands: the same place gives the same cell and
    // matrix.
    if (!atEffect(mover, mote.dustEffect))
        mote.dustEffect.setTransform(mover.position, mover.orientation, 1.0f);
    // Once slower than 0.15 the mote is stopped and lifted at 0.5. When the ground is about 0.224
    // or more below, the downward acceleration of 3.75 brakes the rise: from a speed of 0.45 that
    // takes about 0.12 s. The first downward velocity then ends all motion and the mote hangs
    // still. With no world or no ground under it, it stops at once.
    if (phase == 0) {
        if (vec3LengthSq(mover.velocity) < kStillSpeedSquared) {
            phase = 1;
            mover.velocity = {0.0f, 0.0f, 0.0f};
            mover.acceleration = {0.0f, 0.0f, kRiseAcceleration};
        }
    } else if (phase == 1) {
        const PhysicsWorld* world = currentPhysicsWorld();
        RayHit hit;
        const Vec3 below = mover.position - Vec3{0.0f, 0.0f, kGroundReach};
        if (!world || !world->castRay(mover.position, below, kWorldProbeFilter, nullptr, hit)) {
            phase = 2;
            mover.velocity = {0.0f, 0.0f, 0.0f};
            mover.acceleration = {0.0f, 0.0f, 0.0f};
        } else if (vec3LengthSq(hit.point - mover.position) >= kHoverClearanceSquared) {
            phase = 2;
            mover.acceleration = {0.0f, 0.0f, kSettleAcceleration};
        }
    } else if (mover.velocity.z < 0.0f) {
        mover.velocity = {0.0f, 0.0f, 0.0f};
        mover.acceleration = {0.0f, 0.0f, 0.0f};
    }
}

// ---- spawning and the sounds ----

namespace FairyDust {

OBJFairyDust* spawn(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 kind, f32 amount)
{
    fw::GameObjectInitData record;
    ObjectSpawnParams::init(record, "FairyDust");
    // Set outright, so the type does not depend on the name lookup in init.
    record.typeId = OBJFairyDust::kTypeId;
    BehaviorCommand command(behaviorOfKind(kind), nullptr, 1);
    fw::GameObjectBase* made =
        GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), &command);
    GOBPickup* pickup = GOBPickup::of(made);
    OBJFairyDust* mote = pickup ? pickup->asFairyDust() : nullptr;
    if (!mote) {
        if (made)
            GameObjectManager::instance().deleteObject(made);
        return nullptr;
    }
    enforceMoteLimit();
    startMote(*mote, position, rotation, cell, kind, amount);
    return mote;
}

void setup(OBJFairyDust& mote, const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 kind,
           f32 amount)
{
    // spawn gives this command to the factory; here the mote already exists, so the behaviour is
    // started on it directly.
    BehaviorCommand command(behaviorOfKind(kind), nullptr, 1);
    mote.startBehavior(command);
    enforceMoteLimit();
    startMote(mote, position, rotation, cell, kind, amount);
}

void spawnSpill(const Vec3& position, const Quat& rotation, zym::Cell* cell, s32 count, f32 spread,
                bool critical)
{
    (void)spread;
    (void)critical;
    // Each spawn applies the limit itself: 30 motes thrown into an empty level leave 24 unmarked
    // and 6 evicted. A count of 0 or less spawns nothing.
    for (s32 i = 0; i < count; ++i)
        spawn(position, rotation, cell, kMotePlain, 1.0f);
}

f32* soundCooldowns()
{
    static f32 guards[2] = {0.0f, 0.0f};
    return guards;
}

void playOut(const Vec3& position)
{
    playGuarded(kOutSound, soundCooldowns()[1], kSpillSoundInterval, position);
}

void playIn(const Vec3& position)
{
    playGuarded(kInSound, soundCooldowns()[0], kCollectSoundInterval, position);
}

void updateSoundCooldowns(f32 dt)
{
    // At 0.033 s a frame the collect guard goes from 0.05 to 0.017 to 0, so the sound can start
    // again after the second frame's call.
    for (int i = 0; i < 2; ++i)
        soundCooldowns()[i] = std::max(soundCooldowns()[i] - dt, 0.0f);
}

void resetSoundCooldowns()
{
    soundCooldowns()[0] = 0.0f;
    soundCooldowns()[1] = 0.0f;
}

} // namespace FairyDust
