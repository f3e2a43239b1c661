// The ice dragon's attacks: each attack state's start and per-frame step, the melee hit test, the
// ground pound, the breath, spit and falling-ice shots, and the wing blast. A start plays the
// attack's animation; its step waits for the animation's end and acts while the attack marker's
// window is open (IceDragonControl::hitWindowOpen). An attack without its attack data goes back
// to neutral at its first step, and so does one whose target, the player, is gone.
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "body/AnimChannel.h"
#include "body/AnimTrack.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/ApplyAttack.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHitList.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatState.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "combat/IceDragonControl.h"
#include "core/Heading.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/OverlapVolume.h"
#include "physics/PhysicsFrame.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The key of the dragon's attack data; startSwipe falls back on it when the control has no named
// character data.
constexpr const char* kDragonKey = "icedragon";
constexpr f32 kBlendTime = 0.5f;
// IceDragonControl.cpp keeps its own copy of the two turn ids for the neutral step, so a change
// here has to be made there too.
constexpr s32 kAnimTurnLeft = 14;
constexpr s32 kAnimTurnRight = 15;
constexpr s32 kAnimWingBlast = 84;
constexpr s32 kAnimRoar = 86;

constexpr f32 kDoubleSwipeChance = 0.35f;
constexpr f32 kLateSwipeSpeed = 0.6f;   // the swipe's animation speed in the third phase
constexpr f32 kLateSwipeDamage = 1.75f; // and its damage factor
// A cosine: 0.975 lets the bite start within about 13 degrees of the player.
constexpr f32 kBiteFacing = 0.975f;     // the bite starts once the dragon faces the player this well

constexpr f32 kBreathLead = 0.9f;
constexpr f32 kBreathTurnRate = 200.0f;
constexpr f32 kBreathStart = 0.1f; // the breath blows between these shares of its animation
constexpr f32 kBreathEnd = 0.8f;
constexpr f32 kBreathShotEnd = 0.75f; // its damaging puffs stop here
constexpr f32 kBreathShotInterval = 0.15f;
constexpr f32 kBreathEffectLife = 1.0f;
constexpr s32 kBreathScriptLine = 2; // "pvk_icecave_22", once per battle
constexpr const char* kBreathEffect = "characters/icedragon/fx_ice_breath";
constexpr const char* kSpitEffect = "characters/icedragon/fx_ice_attack";
constexpr const char* kIcicleEffect = "fx/fx_falling_ice";

constexpr f32 kPoundRadius = 10.0f;
constexpr f32 kPoundShake[4] = {0.125f, 0.1f, 0.015f, 0.03f};
constexpr f32 kPoundShakeDelay = 0.01f;

constexpr f32 kIcicleIntervalMin = 0.2f;
constexpr f32 kIcicleIntervalMax = 0.4f;
// By the boss stage: later stages drop the icicles further apart.
constexpr f32 kIcicleIntervalScales[] = {1.0f, 1.15f, 1.3f, 1.45f, 1.6f};

// The hit and block effects: life, fade and scale of each effect spawned.
constexpr f32 kEffectLife = 1.0f;
constexpr f32 kEffectFade = 1.5f;
constexpr f32 kEffectScale = 1.0f;
constexpr const char* kHitEffect = "fx/fx_hit_trollpower";
constexpr const char* kBlockEffects[] = {"fx/fx_block", "levels/corwys_quest/3_ice_cave/fx/fx_corwy_shield_sparks"};
constexpr f32 kPoweredPitch = -1.0f;
constexpr f32 kBlockPitch = 1.2f;

constexpr s32 kFighterGroup = 12; // every fighting character
constexpr f32 kOpenSlope = 1.5707963f; // a slope limit of 90 degrees: no slope stops a character

fw::GameObjectBase* playerObject()
{
    return combatGlobals().player.target();
}

CombatTarget* playerTarget()
{
    return combatTargetOf(playerObject());
}

ZUvoCritter* critterOf(fw::GameObjectBase* object)
{
    return object ? object->getCritter() : nullptr;
}

const CombatAttackData* dragonEntry(const char* key, const char* name, const char* suffix)
{
    const s32 texgroup = 0;
    return findAttackData(key, name, suffix, texgroup);
}

// The height is dropped before normalising, so a difference in height does not shorten the
// horizontal part: (3, 4, 12) gives (0.6, 0.8, 0), not (0.23, 0.31, 0.92).
Vec3 horizontalUnit(Vec3 v)
{
    v.z = 0.0f;
    return vec3Normalized(v);
}

// The player's troll power runs.
bool playerPowered()
{
    return combat::getAttackLevel(combat::attackerOf(playerObject())) != 0;
}

// The sound of the victim's material at the place: a hit's pitch is drawn, a block's is high;
// both sound low while the player's troll power runs. A missing sound is skipped.
void playVictimSound(CombatTarget& victim, const Vec3& at, bool blocked)
{
    // The name is drawn anew on each call, so two hits on the same victim may sound different.
    const std::string name = pickHitSound(victim);
    const auto* wave = static_cast<const SoundDefinition*>(ResourceManager::find(name.c_str(), kSoundDefinitionTag));
    if (!wave)
        return;
    SoundVoice* voice = SoundVoices::start(nullptr, wave, kVoiceFlag3D);
    if (!voice)
        return;
    if (voice->is3D())
        voice->setPosition(at);
    voice->play(0.0f);
    f32 pitch = blocked ? kBlockPitch : crtRandomRange(-1.0f / 3.0f, 0.0f);
    voice->setVolume(crtRandomRange(-6.0f, 0.0f));
    // This comes after both the drawn and the block pitch, so the troll power's pitch replaces
    // either one.
    if (playerPowered())
        pitch = kPoweredPitch;
    voice->setPitch(pitch);
    // The voice is not touched after this line; every setting has to come before it.
    voice->release();
}

// The characters of the fighters' group, in the group's order.
std::vector<ZUvoCritter*> fightingCharacters()
{
    std::vector<ZUvoCritter*> out;
    GameObjectManager::ObjectList group;
    // No group gives an empty list, and objects without a character are left out, so callers loop
    // without a null test.
    if (!GameObjectManager::instance().copyGroup(kFighterGroup, group))
        return out;
    for (fw::GameObjectBase* object : group)
        if (ZUvoCritter* critter = critterOf(object))
            out.push_back(critter);
    return out;
}

phys::CharacterProxy* proxyOf(ZUvoCritter* critter)
{
    PhysicsFrame* frame = critter->getPhysicsFrame();
    return frame ? frame->proxy : nullptr;
}

} // namespace

// ---- shared steps ----

namespace {

// The dragon's body: the owner's character, else the one the control drives.
ZUvoCritter* bodyOf(const IceDragonControl& dragon)
{
    ZUvoCritter* owned = critterOf(dragon.ownerObject());
    return owned ? owned : dragon.character;
}

bool animationEnded(const IceDragonControl& dragon)
{
    const ZUvoCritter* body = bodyOf(dragon);
    // A missing body counts as an ended animation, so a state that waits for the end leaves
    // instead of waiting for ever.
    return !body || body->isAnimDone(0);
}

Vec3 forwardOf(const IceDragonControl& dragon)
{
    // The character's own Y axis is forward and its X axis is right; without a body the world axis
    // stands in.
    Vec3 forward = {0.0f, 1.0f, 0.0f};
    if (const ZUvoCritter* body = bodyOf(dragon))
        quatAxisY(forward, body->getOrientation());
    return forward;
}

Vec3 rightOf(const IceDragonControl& dragon)
{
    Vec3 right = {1.0f, 0.0f, 0.0f};
    if (const ZUvoCritter* body = bodyOf(dragon))
        quatAxisX(right, body->getOrientation());
    return right;
}

// The common start: the named entry of the dragon's data becomes the attack, and its animation
// plays at the attack speed. A missing entry leaves the attack without data (its step ends it).
void startEntry(IceDragonControl& dragon, s32 ownState, const char* name)
{
    // The enter action must stay off here: setState would call the attack's start again, which
    // calls this function, without end.
    dragon.setState(ownState, false);
    dragon.attackData = dragonEntry(kDragonKey, name, nullptr);
    const auto* body = static_cast<const Critter*>(bodyOf(dragon));
    // Index 0 stands for "nothing to play" here, both for missing data or body and for the test
    // below, so just indices above 0 start an animation.
    const s32 anim = dragon.attackData && body ? body->findAnimIndex(dragon.attackData->name.c_str()) : 0;
    if (anim > 0)
        dragon.playAttackAnim(anim, false, dragon.animSpeedScale(), kBlendTime, false);
}

void backToNeutral(IceDragonControl& dragon)
{
    // The dragon need not be neutral after this call: setState takes the next planned attack
    // instead, if one is queued, and runs its start at once. That start replaces attackData and
    // attackStage, so a step has to return right after calling this.
    dragon.setState(IceDragonControl::kStateNeutral, true);
}

} // namespace

// The order of speed and blend is swapped between this method and playOwnerAnim, and both are f32,
// so the compiler does not notice a mix-up. With keepSpeed the given speed is ignored and the
// animation runs at 1.
void IceDragonControl::playAttackAnim(s32 anim, bool loop, f32 speed, f32 blend, bool keepSpeed)
{
    playOwnerAnim(anim, loop, blend, keepSpeed ? 1.0f : speed);
}

// ---- the swipe and the bite ----

void IceDragonControl::startSwipe()
{
    if (!ownerObject())
        return;
    setState(kStateSwipe, false);
    // r runs from 0 to 1 inclusive, so a draw of 0.3 gives the double swipe and one of 0.4 the
    // single.
    const f32 r = f32(os::crtRand()) / f32(os::kCrtRandMax);
    const char* name = r <= kDoubleSwipeChance ? "attack_doubleswipe" : "attack_swipe";
    const char* key = characterData && !characterData->name.empty() ? characterData->name.c_str() : kDragonKey;
    const CombatAttackData* entry = dragonEntry(key, name, nullptr);
    const auto* body = static_cast<const Critter*>(bodyOf(*this));
    const s32 anim = entry && body ? body->findAnimIndex(entry->name.c_str()) : 0;
    // Unlike startEntry, the swipe drops its data when the animation is not found, which makes
    // stepSwipe end it on its first run.
    attackData = anim > 0 ? entry : nullptr;
    // The third phase does not use the speed table: its swipe runs at the fixed 0.6 and makes up
    // for it with the damage factor in meleeHitTest.
    if (attackData)
        playAttackAnim(anim, false, phase == 2 ? kLateSwipeSpeed : animSpeedScale(), kBlendTime, false);
}

void IceDragonControl::stepSwipe(f32 dt)
{
    (void)dt;
    if (!attackData || animationEnded(*this)) {
        backToNeutral(*this);
        return;
    }
    // The dragon follows the player just while the window is closed; once it opens, the swipe
    // keeps its direction and the player can step out of it.
    if (hitWindowOpen)
        meleeHitTest(attackData);
    else if (fw::GameObjectBase* player = playerObject())
        moveToward(combat::positionOf(player));
}

void IceDragonControl::startBite()
{
    if (!ownerObject())
        return;
    setState(kStateBite, false);
    attackData = nullptr; // the bite starts in its step, once the dragon faces the player
}

void IceDragonControl::stepBite(f32 dt)
{
    (void)dt;
    // attackData tells the two halves of the bite apart: null while the dragon still turns to the
    // player, set once the bite's animation has been started below.
    if (attackData) {
        if (animationEnded(*this))
            backToNeutral(*this);
        else if (hitWindowOpen)
            meleeHitTest(attackData);
        return;
    }
    fw::GameObjectBase* player = playerObject();
    if (!player) {
        backToNeutral(*this);
        return;
    }
    const Vec3 target = combat::positionOf(player);
    // The direction keeps its height, so a player well above or below the dragon lowers the dot
    // product even when the dragon faces him.
    const Vec3 d = vec3Normalized(target - combat::positionOf(ownerObject()));
    if (vec3Dot(forwardOf(*this), d) > kBiteFacing) {
        startEntry(*this, kStateBite, "attack_bite");
        // Without data the next step would take the bite for one still turning and try again each
        // frame, so it ends here.
        if (!attackData)
            backToNeutral(*this);
        return;
    }
    moveToward(target);
    playAttackAnim(vec3Dot(rightOf(*this), d) > 0.0f ? kAnimTurnRight : kAnimTurnLeft, true, animSpeedScale(),
                   kBlendTime, false);
}

// Sweeps the attack point's path since the last update and delivers one hit to each target it
// touches. It relies on trackAttackPoint having run earlier in the same update, since that sets
// both end points and the hit id.
void IceDragonControl::meleeHitTest(const CombatAttackData* entry)
{
    fw::GameObjectBase* owner = ownerObject();
    CombatTarget* player = playerTarget();
    // Without a player nobody is struck: the record would name no target.
    if (!entry || !attackMarker || !owner || !player)
        return;
    const ZUvoCritter* body = bodyOf(*this);
    const f32 scale = body && body->species ? body->species->scale : 1.0f;
    const PoseSample& m = attackMarker->current;
    // The larger of the marker's first two scale values is the radius: 0.5 and 0.8 on a species of
    // scale 2 give 1.6.
    const f32 r = std::max(m[POSE_SCALE], m[POSE_SCALE + 1]) * scale;

    // The list must reach releaseBodyList below, so no return may be put between the two.
    BodyList* touched = createBodyList();
    std::vector<SweptTarget> found;
    if (overlapSphereOrCapsule(previousAttackPoint, attackPoint, r, touched))
        collectCombatTargets(found, *touched, owner);
    releaseBodyList(touched);

    const Vec3 dragonAt = combat::positionOf(owner);
    // The factors multiply and the damage is cut to a whole number below. In the third phase with
    // no defeats, a swipe of damage 15 at difficulty scale 1 gives 1.2 * 1.75 * 15 = 31.5,
    // delivered as 31.
    const f32 damageScale = attackDamageScale() * combatHost::difficultyScale() *
                            (phase == 2 && state == kStateSwipe ? kLateSwipeDamage : 1.0f);
    for (const SweptTarget& hit : found) {
        // The window stays open over several frames, and the hit list and the hit id keep a target
        // from being struck again in each of them. The dragon is a combat target as well, so it
        // has to leave itself out.
        CombatTarget* t = hit.target;
        if (!t || hitList->contains(t) || t->current.hitId == attackSerial || !t->isTargetable() ||
            t == static_cast<CombatTarget*>(this))
            continue;
        // The struck target takes the record; in the boss's fight that is the player.
        const Vec3 victimAt = combat::positionOf(t->getOwner());
        HitRecord record = makeHitRecord(*entry, nullptr, t);
        record.hitId = attackSerial;
        std::copy(&attackPoint.x, &attackPoint.x + 3, record.hitPoint);
        // Not normalised: its length is the distance the attack point covered in this update.
        const Vec3 along = attackPoint - previousAttackPoint;
        std::copy(&along.x, &along.x + 3, record.hitDirection);
        record.damage = s32(damageScale * entry->damage);
        // The facing is horizontal and points back at the dragon, while the knockback below points
        // away from it and keeps its height.
        const Vec3 toDragon = horizontalUnit(dragonAt - victimAt);
        record.facing[0] = toDragon.x;
        record.facing[1] = toDragon.y;
        const Vec3 knockback =
            vec3Normalized(victimAt - dragonAt) * pushbackStrength(*entry, pushbackStrengthTable);
        std::copy(&knockback.x, &knockback.x + 3, record.knockback);
        // The hit has to be delivered before the switch below, which reads from the target's state
        // whether the blow landed or was guarded.
        t->deliverHit(record);
        hitList->add(t);

        const ZUvoCritter* victimBody = critterOf(t->getOwner());
        const Vec3 outward = vec3Normalized(victimAt - attackPoint);
        // A third of the victim's radius in from the attack point: a radius of 0.6 moves the flash
        // 0.2 towards the victim.
        const Vec3 effectAt = attackPoint + outward * ((victimBody ? victimBody->getRadius() : 0.0f) / 3.0f);
        switch (t->getCombatState()) {
        case CS_HIT:
        case CS_AIRHIT:
            hitTakenEffects(t, effectAt);
            break;
        case CS_GUARD:
        case CS_GUARDBREAK: {
            Quat facing = kQuatIdentity;
            const Vec3 toAttack = attackPoint - victimAt;
            // With the attack point exactly on the victim there is no direction to turn to, so the
            // sparks keep the identity orientation.
            if (vec3LengthSq(toAttack) > 0.0f)
                quatFromDirection(facing, toAttack, 0.0f);
            blockEffects(t, facing);
            break;
        }
        default:
            break;
        }
    }
}

void IceDragonControl::hitTakenEffects(CombatTarget* victim, const Vec3& position)
{
    if (!victim)
        return;
    playVictimSound(*victim, position, false);
    fw::GameObjectBase* victimObject = victim->getOwner();
    combatWorld::spawnBasicEffect(kHitEffect, victimObject ? victimObject->getCell() : nullptr, position,
                                  kQuatIdentity, kEffectLife, kEffectFade, kEffectScale);
}

void IceDragonControl::blockEffects(CombatTarget* victim, const Quat& orientation)
{
    if (!victim)
        return;
    fw::GameObjectBase* victimObject = victim->getOwner();
    // The block's sound and sparks sit at the victim's own position, not at the attack point; just
    // the orientation tells where the blow came from.
    const Vec3 at = combat::positionOf(victimObject);
    playVictimSound(*victim, at, true);
    for (const char* effect : kBlockEffects)
        combatWorld::spawnBasicEffect(effect, victimObject ? victimObject->getCell() : nullptr, at, orientation,
                                      kEffectLife, kEffectFade, kEffectScale);
}

// ---- the breath ----

void IceDragonControl::startBreath()
{
    if (!ownerObject())
        return;
    startEntry(*this, kStateBreath, "attack_icebreath");
    // Lets go of the last breath's effect, so that stepBreath spawns a new one instead of moving
    // the old one.
    breathEffect.reset();
    runLevelScriptOnce(kBreathScriptLine);
}

void IceDragonControl::stepBreath(f32 dt)
{
    fw::GameObjectBase* owner = ownerObject();
    fw::GameObjectBase* player = playerObject();
    ZUvoCritter* body = bodyOf(*this);
    if (!attackData || !owner || !player || !body) {
        backToNeutral(*this);
        return;
    }
    // Aimed where the player is going.
    CombatTarget* target = combatTargetOf(player);
    const CombatControl* playerControl = target ? target->getCombatControl() : nullptr;
    // The aim runs ahead along the player's facing: a control speed of 1 puts it 0.9 units in
    // front of him, a speed of 0 on the player himself.
    const f32 lead = (playerControl ? playerControl->speed : 0.0f) * kBreathLead;
    Vec3 playerForward = {0.0f, 1.0f, 0.0f};
    if (const ZUvoCritter* playerBody = critterOf(player))
        quatAxisY(playerForward, playerBody->getOrientation());
    // Asked for again on every step, because turnAndMove puts the turn rate back to the species'
    // own after each update.
    moveTowardWithTurnRate(combat::positionOf(player) + playerForward * lead, kBreathTurnRate);

    if (animationEnded(*this)) {
        backToNeutral(*this);
        return;
    }
    if (!hitWindowOpen)
        return;
    const f32 p = body->getNormalizedTime(0, 0);
    // Written as a negated range so that a time that is not a number returns as well.
    if (!(p > kBreathStart && p < kBreathEnd))
        return;

    Vec3 jaw;
    Quat jawOrientation;
    markerPlacement(*body, "head_jaw", jaw, jawOrientation);
    const Quat blow = tiltedDown(jawOrientation);
    Vec3 blowForward;
    quatAxisY(blowForward, blow);
    // One effect serves the whole breath: while it exists it is carried along, one unit ahead of
    // the jaw, and when it has gone the next step spawns another at the jaw.
    if (fw::GameObjectBase* effect = breathEffect.target()) {
        if (GameObject* moved = GameObject::of(effect)) {
            moved->setPosition(jaw + blowForward);
            moved->setOrientation(blow);
        }
    } else {
        breathEffect.set(combatWorld::spawnFollowingEffect(kBreathEffect, body->getCurrentCell(), jaw, blow,
                                                           nullptr, kBreathEffectLife));
    }

    // The timer runs down on its own steps and the puff comes on the step after it reaches 0. With
    // steps of 0.06 it goes 0.15, 0.09, 0.03, -0.03, so puffs are 0.24 apart, not 0.15.
    if (breathShotTimer > 0.0f) {
        breathShotTimer -= dt;
    } else if (p < kBreathShotEnd) {
        ProjectileLaunch launch = makeBreathLaunch(*this);
        launch.hitSerial = attackSerial; // every puff of one breath strikes a target once
        combatWorld::spawnProjectile(nullptr, owner, attackData, body, launch);
        breathShotTimer = kBreathShotInterval;
    }
}

// ---- the ground pound ----

void IceDragonControl::startPound()
{
    if (!ownerObject())
        return;
    startEntry(*this, kStatePound, "groundpound");
    // Stage 0 means the pound has not landed yet; stepPound strikes in this stage alone.
    attackStage = 0;
}

void IceDragonControl::stepPound(f32 dt)
{
    (void)dt;
    fw::GameObjectBase* owner = ownerObject();
    if (!attackData || !owner || animationEnded(*this)) {
        backToNeutral(*this);
        return;
    }
    if (!hitWindowOpen || attackStage != 0)
        return;
    combatGlobals().setDelayedShake(kPoundShake[0], kPoundShake[1], kPoundShake[2], kPoundShake[3],
                                    kPoundShakeDelay);
    CombatTargetList near;
    gatherCombatTargets(near, owner, kPoundRadius, false, kMaxGatheredTargets, false);
    // Worked out once for all those near; like the melee damage it is cut to a whole number.
    const s32 damage = s32(attackDamageScale() * combatHost::difficultyScale() * attackData->damage);
    for (CombatTarget* t : near) {
        ZUvoCritter* victimBody = critterOf(t ? t->getOwner() : nullptr);
        if (!victimBody || !t->isTargetable() || t == static_cast<CombatTarget*>(this))
            continue;
        // Only those standing on the ground feel it: a jump avoids the pound.
        const CombatControl* control = t->getCombatControl();
        // The frame comes from the target's control, so a target without a control, a character or
        // a frame is passed over like one in the air.
        const PhysicsFrame* frame = control && control->character ? control->character->getPhysicsFrame() : nullptr;
        if (!frame || !frame->onGround)
            continue;
        HitRecord record = makeHitRecord(*attackData, nullptr, t);
        record.hitId = attackSerial;
        const Vec3 point =
            combat::positionOf(t->getOwner()) + Vec3{0.0f, 0.0f, victimBody->species ? victimBody->species->anchorZ : 0.0f};
        std::copy(&point.x, &point.x + 3, record.hitPoint);
        // The blow comes up through the ground, so the hit direction points upwards.
        record.hitDirection[2] = 1.0f;
        record.damage = damage;
        Vec3 victimForward;
        quatAxisY(victimForward, victimBody->getOrientation());
        // The victim's own forward direction is passed as the facing, so the record does not ask
        // for a turn towards the dragon as the melee record does.
        record.facing[0] = victimForward.x;
        record.facing[1] = victimForward.y;
        t->deliverHit(record);
    }
    // Set even when nobody was struck: the shake and the search happen once per pound, at the
    // first step with the window open. This is also why no hit list is needed here.
    attackStage = 1;
}

// ---- the spit ----

void IceDragonControl::startSpit()
{
    if (!ownerObject())
        return;
    startEntry(*this, kStateSpit, "projectile_spit");
    attackStage = 0;
}

void IceDragonControl::stepSpit(f32 dt)
{
    (void)dt;
    fw::GameObjectBase* owner = ownerObject();
    // Above 80 % health the dragon never spits.
    if (phase == 0 || !attackData || !owner || animationEnded(*this)) {
        backToNeutral(*this);
        return;
    }
    // After the one shot the state just waits for the animation's end, without following the
    // player any more.
    if (attackStage != 0)
        return;
    if (hitWindowOpen) {
        combatWorld::spawnProjectile(kSpitEffect, owner, attackData, bodyOf(*this), makeHeadShotLaunch(*this));
        attackStage = 1;
    } else if (fw::GameObjectBase* player = playerObject()) {
        moveToward(combat::positionOf(player));
    }
}

// ---- the roar and its falling icicles ----

void IceDragonControl::roar(const bool* fallingIcicles)
{
    if (!ownerObject())
        return;
    setState(kStateRoar, false);
    f32 speed = 1.0f;
    // A null pointer and a false value both mean a roar without ice, which plays at the plain
    // speed of 1.
    if (fallingIcicles && *fallingIcicles) {
        iciclesOff = false;
        // A timer at 0 lets the first icicle fall on the first step with the window open.
        icicleTimer = 0.0f;
        speed = animSpeedScale();
    } else {
        iciclesOff = true;
    }
    playAttackAnim(kAnimRoar, false, speed, kBlendTime, false);
    attackData = dragonEntry(kDragonKey, "icedragon_icicle", "no_anim");
}

void IceDragonControl::stepRoar(f32 dt)
{
    if (animationEnded(*this)) {
        backToNeutral(*this);
        return;
    }
    if (iciclesOff || !hitWindowOpen)
        return;
    icicleTimer -= dt;
    if (icicleTimer > 0.0f)
        return;
    // The ice falls on the player; with nobody to fall on, none falls.
    if (playerObject())
        combatWorld::spawnProjectile(kIcicleEffect, ownerObject(), attackData, bodyOf(*this), makeFallingIceLaunch());
    // Drawn anew after each fall. At boss stage 0 the gap is 0.2 to 0.4, at stage 4 it is 0.32 to
    // 0.64.
    icicleTimer = crtRandomRange(kIcicleIntervalMin, kIcicleIntervalMax) * kIcicleIntervalScales[difficultyIndex()];
}

// ---- the wing blast ----

void IceDragonControl::startWingBlast()
{
    if (!ownerObject())
        return;
    setState(kStateWingBlast, false);
    playAttackAnim(kAnimWingBlast, false, 1.0f, kBlendTime, true);
    // The stages of the blast are 0 before the window, 1 while it blows and 2 when it is over;
    // they make stepWingBlast call begin and end once each.
    attackStage = 0;
}

void IceDragonControl::stepWingBlast(f32 dt)
{
    (void)dt;
    if (fw::GameObjectBase* player = playerObject())
        moveToward(combat::positionOf(player));
    if (hitWindowOpen && attackStage == 0) {
        attackStage = 1;
        wingBlastBegin();
    }
    if (!hitWindowOpen && attackStage == 1) {
        attackStage = 2;
        wingBlastEnd();
    }
    if (animationEnded(*this)) {
        // An animation that ends with its window still open closes the blast too: the slopes
        // must not stay open.
        if (attackStage == 1) {
            attackStage = 2;
            wingBlastEnd();
        }
        backToNeutral(*this);
        return;
    }
    // Begin has already run by now, so the slopes are open before the first push; a step that
    // ended the animation has returned and pushes nobody.
    if (hitWindowOpen)
        wingBlastPush();
}

void IceDragonControl::wingBlastBegin()
{
    // At the last stage of the battle the slope limits are lifted, so the blast can drive
    // characters up any incline. wingBlastEnd puts the limit back.
    if (battleProgress == 3) {
        for (ZUvoCritter* critter : fightingCharacters()) {
            if (phys::CharacterProxy* proxy = proxyOf(critter)) {
                savedMaxSlope = proxy->info().maxSlope;
                proxy->setMaxSlope(kOpenSlope);
            }
        }
    }
    // In stages 0 and 1 the blast just pushes; from stage 2 on it also throws the player into the
    // flail state.
    if (battleProgress <= 1)
        return;
    CombatTarget* player = playerTarget();
    CombatControl* control = player ? player->getCombatControl() : nullptr;
    if (!control)
        return;
    control->startCustomState(customStateFlail);
    control->customMove.subState = 0;
    control->customMove.kind = 4;
    control->customMove.param.value = 0.0f;
    control->customMove.firstFrame = 1;
    control->customMove.interrupted = 0;
}

void IceDragonControl::wingBlastEnd()
{
    // Zero or less means no limit was saved, and then no proxy is touched.
    if (savedMaxSlope <= 0.0f)
        return;
    for (ZUvoCritter* critter : fightingCharacters())
        if (phys::CharacterProxy* proxy = proxyOf(critter))
            proxy->setMaxSlope(savedMaxSlope);
}

void IceDragonControl::wingBlastPush()
{
    fw::GameObjectBase* owner = ownerObject();
    if (!owner)
        return;
    const Vec3 from = combat::positionOf(owner);
    // advanceCount can pass the last index, so it is clamped: counts of 2, 3 and more all use the
    // third force.
    const f32 force = wingBlastCharacterForces[std::clamp(advanceCount, 0, 2)];
    for (ZUvoCritter* critter : fightingCharacters()) {
        PhysicsFrame* frame = critter->getPhysicsFrame();
        if (!frame || !frame->onGround)
            continue; // the air carries nobody away
        const Vec3 d = horizontalUnit(critter->getPosition() - from);
        // The double cross product takes out the part of d along the ground normal, so the push
        // follows the slope instead of driving into it. On flat ground, (1, 0, 0) stays (1, 0, 0).
        // It replaces the velocity instead of adding to it, so repeated steps do not build up
        // speed.
        const Vec3 n = frame->groundNormal;
        frame->velocity = vec3Cross(n, vec3Cross(d, n)) * force;
    }
}

f32 IceDragonControl::wingBlastSpeedScale(ZUvoCritter* character)
{
    const IceDragonControl* dragon = current;
    fw::GameObjectBase* owner = dragon ? dragon->ownerObject() : nullptr;
    if (!owner || !character || dragon->state != kStateWingBlast)
        return 1.0f;
    const s32 i = std::clamp(dragon->advanceCount - 1, 0, 2);
    const Vec3 d = vec3Normalized(character->getPosition() - combat::positionOf(owner));
    Vec3 forward;
    quatAxisY(forward, character->getOrientation());
    // Blends between the two scales by the character's facing: with 0.4 for facing and 1.2 for the
    // back, f = -1 gives 0.4, f = 0 gives 0.8 and f = 1 gives 1.2.
    const f32 f = vec3Dot(forward, d); // 1 with the back to the dragon, -1 facing it
    const f32 facing = dragon->wingBlastFacingScales[i];
    const f32 back = dragon->wingBlastBackScales[i];
    return facing + (back - facing) * (f + 1.0f) * 0.5f;
}
