/*
 * Decides what a hit does to a fighter: whether it can be struck, whether a block swallows the
 * hit, and what it costs in health, fairy dust and dizziness. onContact turns a touch into a hit
 * record and gives it to deliverHit; onHit passes a record on to applyHit, tryBlock answers for
 * shields and guards, onHitApplied builds up dizziness and onDeath ends the fighter. Chip damage,
 * full damage and dizziness all start from hitDamage. A Combat is attacker and target at once:
 * members written with AttackerObject:: are its own attack side, while hit->attacker is the
 * opponent.
 */
#include "combat/Combat.h"

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/CharacterContact.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatCharacterFreeze.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatKind.h"
#include "combat/CombatMaths.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "combat/StyleMeter.h"
#include "core/DebugOption.h"
#include "core/Truncate.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Hit-type flags of attack data read here.
constexpr int kHitGrab = 1;
constexpr int kHitLaunch = 3;
constexpr int kHitCarry = 4;
constexpr int kHitRumble = 11;
constexpr int kHitInstantDizzy = 13;
constexpr int kHitTargetableSpecial = 16;
constexpr int kHitCritFairies = 23;
constexpr int kHitShieldBreaker = 27;
constexpr int kHitWhileDown = 33;
constexpr int kHitAbsorbs = 34;
constexpr int kHitShrink = 43;
constexpr int kHitDizzyTime = 45;
constexpr int kHitFreeze = 52;
constexpr int kHitUnblockable = 59;

// Character data attributes.
constexpr u32 kNeverDizzy = 1u << 1;
constexpr u32 kNoChip = 1u << 4;
constexpr u32 kSpecialCharacter = 1u << 7;

constexpr u32 kKindGuard = 3;
constexpr u32 kGuardAbsorbing = 5;
constexpr u32 kGuardAbsorbed = 4;

constexpr f32 kGuardTimePerLevel = 0.2f;
constexpr f32 kAttackerRecoil = 1.35f;
constexpr f32 kBlockPush = 1.6f;
constexpr f32 kDizzyScale = 1.35f;
constexpr f32 kDizzyBoost = 3.0f;
constexpr f32 kSpreadPerStyleRank = 0.15f;
constexpr f32 kWitchScriptCooldown = 3.0f;
constexpr s32 kShieldDeathDelay = 5;
constexpr s32 kBrokenGuardPhase = 2;
constexpr f32 kEffectLifetime = 3.0f;

constexpr const char* kWitch = "witch_05";
constexpr const char* kPrince = "prince_aldric";

constexpr combatHost::RumblePulse kLandedPulse = {0.0f, 1.0f, 0.2f, 0.05f};
constexpr combatHost::RumblePulse kStruckPulse = {0.0f, 1.0f, 0.1f, 0.05f};
constexpr combatHost::RumblePulse kBlockPulse = {0.75f, 1.0f, 0.03f, 0.002f};
constexpr s32 kPlayerPad = 0;
constexpr s32 kContactHitGroup = 11; // objects whose touch hits a character

// Null means std::rand cut to 15 bits. A source set from outside has to stay within 0 to 32767
// too, or randomUnit leaves its range and the remainders taken below can turn negative.
s32 (*randomSource)() = nullptr;

s32 nextRandom()
{
    return randomSource ? randomSource() : (std::rand() & 32767);
}

// Uniform in [0, 1).
f32 randomUnit()
{
    return f32(nextRandom()) / 32768.0f;
}

bool hasType(const CombatAttackData* attack, int n)
{
    return attack && attack->hasHitType(n);
}

bool hasAttribute(const CharacterData* data, u32 bit)
{
    return data && (data->attributes & bit) != 0;
}

bool invincibilityOn()
{
    // The option is looked up by name at each call; when it does not exist, invincibility is off.
    const DebugOption* option = findDebugOption("1combat/invincibility");
    return option && option->value != 0;
}

// The attacker's progress through its attack animation (0..1); 0 without a body.
f32 attackProgress(const AttackerObject* attacker)
{
    return attacker && attacker->character ? attacker->character->getNormalizedTime(0, 0) : 0.0f;
}

// The first value of the attack's properties of the type; null without a value payload.
const ValuesPayload* valuesOf(const CombatAttackData& attack, s32 type)
{
    const CombatAttackProperties* properties = findAttackProperties(attack, type);
    return properties ? properties->as<ValuesPayload>() : nullptr;
}

Vec3 vec3Of(const f32 v[3])
{
    return {v[0], v[1], v[2]};
}

// The control's effective state, except that a jump and a backdash, which the control keeps as
// CS_AIR, answer by their own records.
s32 targetState(const CombatControl* control)
{
    // The first matching record wins. Neither CS_JUMP nor CS_BACKDASH is in the list of
    // isTargetable, so a fighter with such a record cannot be struck, while one in plain CS_AIR
    // can.
    if (!control)
        return CS_NONE;
    const s32 state = control->getEffectiveState();
    if (state != CS_AIR)
        return state;
    for (const CombatStateRecord& record : control->records)
        if (record.id == CS_JUMP || record.id == CS_BACKDASH)
            return record.id;
    return state;
}

bool inState(s32 state, std::initializer_list<s32> states)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}

} // namespace

void Combat::setHitRandomSource(s32 (*source)())
{
    randomSource = source;
}

bool Combat::isTargetable()
{
    if (isPlayer() && invincibilityOn())
        return false;
    if (dashing)
        return false;
    const s32 state = targetState(control());
    // The fighter's own special attack can settle the question before the state list does. Type 16
    // is asked first, so an attack with both types leaves the fighter targetable.
    if (state == CS_SPECIAL && AttackerObject::attack) {
        if (AttackerObject::attack->hasHitType(kHitTargetableSpecial))
            return true;
        if (AttackerObject::attack->hasHitType(kHitCarry))
            return false;
    }
    // From the middle of the thrower's animation on, the thrown fighter can no longer be struck.
    // Without an attacker the progress counts as 0 and the state list decides.
    if (state == CS_THROW && attackProgress(CombatTarget::current.attacker) >= 0.5f)
        return false;
    return inState(state,
                   {CS_GROUND, CS_AIR,   CS_LANDING, CS_CUSTOMANIM, CS_ATTACK,     CS_SPECIAL,    CS_STRONG,
                    CS_MANA,   CS_DOWN,  CS_WAKEUP,  CS_GUARD,      CS_GUARDBREAK, CS_HIT,        CS_AIRHIT,
                    CS_FLOAT,  CS_THROW, CS_DIZZY,   CS_SLEEP,      CS_FREECANCEL, CS_CUSTOMSTATE});
}

// Uses the plain effective state, not targetState, and a shorter list. A shrunk or frozen fighter
// cannot be caught, nor can one without a control, since CS_NONE is not listed.
bool Combat::isCatchable()
{
    if (isPlayer() && invincibilityOn())
        return false;
    if (shrinkBehavior.target() || freezeBehavior.target())
        return false;
    CombatControl* c = control();
    const s32 state = c ? c->getEffectiveState() : s32(CS_NONE);
    return inState(state,
                   {CS_GROUND, CS_CUSTOMANIM, CS_DOWN, CS_HIT, CS_THROW, CS_DIZZY, CS_SLEEP, CS_FREECANCEL});
}

bool Combat::belongsTo(fw::GameObjectBase* object)
{
    return object && object == gameObject();
}

// An absorbing guard takes one hit per arming: the phase moves from 5 to 4 here, and the next hit
// passes until tryBlock sets it to 5 again.
bool Combat::interceptHit(HitRecord*)
{
    CombatControl* c = control();
    if (!c || !c->customMove.function || c->customMove.kind != kKindGuard ||
        c->customMove.subState != kGuardAbsorbing)
        return false;
    c->customMove.subState = kGuardAbsorbed;
    return true;
}

s32 Combat::hitDamage(const HitRecord& hit)
{
    AttackerObject* attacker = hit.attacker;
    // A hit without an attack or an attacker has nothing to compute from, so the damage written in
    // the record stands.
    if (!hit.attack || !attacker)
        return hit.damage;
    AttackerShare share;
    fw::GameObjectBase* owner = attacker->getOwner();
    Combat* striker = Combat::of(owner);
    share.combatObject = striker != nullptr;
    share.damageFactor = striker ? striker->damageFactor : 1.0f;
    const Species* species = attacker->character ? Species::of(attacker->character->species) : nullptr;
    share.playerCharType = species && species->isPlayerCharType;
    // An attacker whose owner is no Combat finds its data by its character key and keeps a damage
    // factor of 1. When no data is found, the base damage is 0.
    const CharacterData* data =
        striker ? striker->characterData_ : CharacterData::find(attacker->characterKey.c_str(), 0);
    share.baseDamage = data ? data->basedmg : 0;
    return computeAttackDamage(&share, *hit.attack);
}

void Combat::takeChipDamage(const HitRecord& hit)
{
    if (!characterData_ || hasAttribute(characterData_, kNoChip))
        return;
    // The remaining health is truncated, not the damage: 100 points, a damage of 25 and a chip of
    // 0.1 leave 97.5, which becomes 97.
    hitPoints = truncateToS32(f32(hitPoints) - f32(hitDamage(hit)) * characterData_->chip);
}

// A melee attacker is thrown back along the knockback and the blocker pushed along it without the
// third component. A knockback of (2, 0, 1) gives the attacker (-2.7, 0, -1.35) and the blocker
// (3.2, 0, 0). A ranged hit moves the blocker alone.
void Combat::blockPushes(const HitRecord& hit)
{
    const Vec3 knockback = vec3Of(hit.knockback);
    if (hit.attacker && !hit.ranged)
        applyImpulseUnlessBlocked(hit.attacker->character, knockback * -kAttackerRecoil);
    applyImpulseUnlessBlocked(getCritter(), Vec3{knockback.x * kBlockPush, knockback.y * kBlockPush, 0.0f});
}

// True means that the block has dealt with the hit. The order of the cases matters: an unblockable
// hit passes everything, then come the absorbing attack, the special character, the shield and
// last the bare guard.
bool Combat::tryBlock(HitRecord* hit)
{
    if (!hit || hasType(hit->attack, kHitUnblockable))
        return false;
    CombatControl* c = control();
    // This asks the fighter's own attack, not the incoming one. It arms the phase that
    // interceptHit looks for.
    if (hasType(AttackerObject::attack, kHitAbsorbs)) {
        if (c && c->customMove.function)
            c->customMove.subState = kGuardAbsorbing;
        return true;
    }
    const Vec3 point = vec3Of(hit->hitPoint);
    // Chip damage is taken, yet the answer is false: the hit is left to applyHit, where witchHit
    // or princeHit decides about it.
    if (hasAttribute(characterData_, kSpecialCharacter)) {
        takeChipDamage(*hit);
        combatHost::rumble(kPlayerPad, kBlockPulse);
        return false;
    }
    if (hasShield_ && !hasSuperShield) {
        if (hasType(hit->attack, kHitShieldBreaker)) {
            breakShield();
            if (c)
                c->enterGuardBreak();
            playHitEffects(hit, this, hit->attacker, point);
            return true;
        }
        // An attack of level 3 holds the guard for 0.6.
        guardTime = f32(hit->attackLevel) * kGuardTimePerLevel;
        takeChipDamage(*hit);
        combatHost::rumble(kPlayerPad, kBlockPulse);
        // Chip damage can kill through the shield. Death is started right here, after the guard
        // break and with a delay, so the hit still counts as blocked.
        if (hitPoints <= 0) {
            breakShield();
            if (c) {
                c->enterGuardBreak();
                c->enterDead(kShieldDeathDelay, 0);
            }
            playHitEffects(hit, this, hit->attacker, point);
            return true;
        }
        blockPushes(*hit);
        playBlockEffect(this, combatGlobals().tuning, hit->attacker, point, hit);
        return true;
    }
    if (c && c->getEffectiveState() == CS_GUARD) {
        blockPushes(*hit);
        guardTime = f32(hit->attackLevel) * kGuardTimePerLevel;
        takeChipDamage(*hit);
        combatHost::rumble(kPlayerPad, kBlockPulse);
        // Here nothing has started the death, so the hit is reported as not blocked.
        if (hitPoints <= 0)
            return false;
        // Against a bare guard a shield breaker opens the guard, but this hit itself is still
        // blocked.
        if (hasType(hit->attack, kHitShieldBreaker))
            c->enterGuardBreak();
        playBlockEffect(this, combatGlobals().tuning, hit->attacker, point, hit);
        return true;
    }
    return false;
}

bool Combat::onHit(HitRecord* hit)
{
    return applyHit(hit);
}

// False makes applyHit stop before any damage is taken.
bool Combat::witchHit(HitRecord* hit)
{
    if (isShieldGuarding()) {
        playBlockEffect(this, combatGlobals().tuning, hit->attacker, vec3Of(hit->hitPoint), hit);
        // The cooldown has to fall below 0 before the level script runs again, so a series of
        // blocked hits does not start it each time.
        if (scriptHitCooldown < 0.0f) {
            combatHost::runLevelScript("WitchHit");
            scriptHitCooldown = kWitchScriptCooldown;
        }
        return false;
    }
    // The first hit that finds her not guarding ends her special treatment: with the flag cleared
    // applyHit no longer comes here, and this hit and later ones do their damage.
    isSpecialCharacter = false;
    hasShield_ = false;
    hasSuperShield = false;
    return true;
}

// False ends the hit in applyHit. True lets it go on to the reaction, but applyHit then sets its
// damage to 0.
bool Combat::princeHit(HitRecord* hit)
{
    CombatControl* c = control();
    if (!c)
        return false;
    if (hasSuperShield) {
        playBlockEffect(this, combatGlobals().tuning, hit->attacker, vec3Of(hit->hitPoint), hit);
        AttackerObject::reset();
        // About half of the hits on the super shield have no further effect; the others make him
        // guard again, for a random time from 0.1 up to just under 1.
        if (randomUnit() >= 0.5f)
            return false;
        c->customMove.subState = kBrokenGuardPhase;
        c->enterGuard();
        guardTime = 0.1f + 0.9f * randomUnit();
        return false;
    }
    const s32 state = c->getEffectiveState();
    // A state from CS_DOWN to CS_SLEEP is left as it is, so further hits do not restart the
    // dizziness.
    if (state < CS_DOWN || state > CS_SLEEP)
        c->enterDizzy();
    return true;
}

void Combat::spillFairyDust(s32 damage)
{
    const CharacterData* data = characterData_;
    if (!data || data->fairydustspew == 0.0f)
        return;
    // Damage adds up over several hits. With a threshold of 50, two hits of 30 take the counter to
    // 20 and then to -10, which spills. The counter then starts at 50 again, without carrying over
    // the 10, even when the pouch was empty.
    dustDamageCounter -= f32(damage);
    if (dustDamageCounter > 0.0f)
        return;
    if (dustPouch.fairyDust > 0.0f) {
        const Vec3 at = position();
        combatHost::playFairyDustOut(at);
        // A negative "fairydustspew" spills nothing rather than drawing modulo zero or less.
        const s32 most = std::max(0, truncateToS32(std::min(dustPouch.fairyDust, data->fairydustspew)));
        // The added 1 keeps the divisor above zero and lets the full amount come up: a pouch of
        // 12.5 and a fairydustspew of 5 give 0 to 5. A pouch that spills loses the 5 whatever
        // number was drawn.
        const s32 count = nextRandom() % (most + 1);
        const f32 spread = f32(StyleMeter::instance().getRank()) * kSpreadPerStyleRank;
        combatHost::spawnFairyDust(at, ComplexObject::getOrientation(), ComplexObject::getCell(), count,
                                   spread, false);
        // A negative "fairydustspew" gives no dust back either.
        if (dustPouch.spillsDust)
            dustPouch.fairyDust = std::max(0.0f, dustPouch.fairyDust - std::max(0.0f, data->fairydustspew));
    }
    dustDamageCounter = data->damagethreshhold;
}

// The order matters: refusals come before the damage, and the damage before the special effects of
// the attack, which mostly return without the common hit reaction at the end.
bool Combat::applyHit(HitRecord* hit)
{
    if (!hit)
        return false;
    CombatControl* c = control();
    const CombatAttackData* attack = hit->attack;
    // Read once before anything changes, so the tests below judge the state in which the hit found
    // the fighter.
    const s32 state = c ? c->getEffectiveState() : s32(CS_NONE);
    if (!isPlayer())
        StyleMeter::instance().addHit(*hit);
    // A fighter lying down ignores attacks that have neither type 4 nor type 33. A hit without an
    // attack is not held back here.
    if (attack && !attack->hasHitType(kHitCarry) && state == CS_DOWN && !attack->hasHitType(kHitWhileDown))
        return false;

    if (AttackerObject* attacker = hit->attacker) {
        Combat* striker = Combat::of(attacker->getOwner());
        if (striker && striker->isPlayer() && (hasType(attack, kHitRumble) || hasType(attack, kHitLaunch)))
            combatHost::rumble(kPlayerPad, kLandedPulse);
        attacker->registerStruck(gameObject());
    }
    if (state == CS_DIZZY)
        dizzyMeter = 0.0f;
    if (isPlayer()) {
        combatHost::rumble(kPlayerPad, kStruckPulse);
        dizzyMeter = 0.0f;
    }

    bool noDamage = false;
    // Both marks are needed: the attribute comes from the character data, while the member can be
    // cleared during play, as witchHit does.
    if (isSpecialCharacter && hasAttribute(characterData_, kSpecialCharacter)) {
        if (std::strcmp(AttackerObject::characterKey.c_str(), kWitch) == 0) {
            if (!witchHit(hit))
                return false;
        } else if (std::strcmp(AttackerObject::characterKey.c_str(), kPrince) == 0) {
            if (!princeHit(hit))
                return false;
            noDamage = true;
        }
    }

    s32 damage = noDamage ? 0 : hitDamage(*hit);
    // Under the default rounding mode halves go to the even number: 15 times a critdmg of 1.5 is
    // 22.5 and gives 22.
    if ((hit->flags & kHitCritical) && attack)
        damage = truncateToS32(std::nearbyint(f32(damage) * attack->critdmg));
    // Comes after the critical factor, so super armour weakens the raised damage: 22 with a chip
    // of 0.1 becomes 2. Data marked kNoChip gives full damage here, although such a fighter loses
    // nothing in takeChipDamage.
    if (hasSuperArmour() && characterData_ && !hasAttribute(characterData_, kNoChip))
        damage = truncateToS32(f32(damage) * characterData_->chip);
    hitPoints -= damage;
    if (damage > 0 && isPlayer())
        StyleMeter::instance().onPlayerDamaged();
    spillFairyDust(damage);
    if (hasType(attack, kHitCritFairies))
        combatHost::countFlaggedHit();

    // The steps below all read the attack; a bare hit ends with its damage and the reaction.
    if (!attack) {
        if (c)
            c->enterHitReaction();
        return true;
    }
    // While a shrink still runs, another shrinking hit is not started again but goes on as an
    // ordinary one.
    if (attack->hasHitType(kHitShrink) && !shrinkBehavior.target()) {
        const ValuesPayload* values = valuesOf(*attack, kHitShrink);
        if (!values)
            return false;
        BehaviorCommand command(CombatCharacterShrink::kBehaviorId, nullptr, 1);
        command.addFloat(values->values[0]);
        command.addFloat(values->values[1]);
        shrinkBehavior.set(startBehavior(command).target());
        return true;
    }
    if (attack->hasHitType(kHitFreeze)) {
        const ValuesPayload* values = valuesOf(*attack, kHitFreeze);
        if (!values)
            return false;
        // A second freezing hit renews the running freeze instead of stacking another on top.
        if (auto* running = static_cast<CombatCharacterFreeze*>(freezeBehavior.target())) {
            running->refresh(hit->hitId);
            return true;
        }
        BehaviorCommand command(kCombatFreezeBehavior, nullptr, 1);
        command.addFloat(values->values[0]);
        command.addPointer(hit);
        freezeBehavior.set(startBehavior(command).target());
        if (c)
            c->enterHitReaction();
        return true;
    }
    // The throw state takes the place of the reaction. The attacker gets the fighter as its
    // carried object only with hit type 1 and from the middle of its animation on.
    if (attack->hasHitType(kHitCarry) && hit->attacker) {
        if (attack->hasHitType(kHitGrab) && attackProgress(hit->attacker) >= 0.5f)
            hit->attacker->carried.set(gameObject());
        if (c)
            c->enterThrow();
        return true;
    }
    if (c)
        c->enterHitReaction();
    return true;
}

void Combat::onHitApplied(HitRecord* hit)
{
    if (!hit || !hit->attack || isPlayer())
        return;
    const CombatAttackData& attack = *hit->attack;
    if (hasAttribute(characterData_, kNeverDizzy)) {
        dizzyMeter = 0.0f;
        return;
    }
    // Has to be read before the meter changes, so that the hit which tips the fighter over can be
    // told from later ones.
    const bool wasDizzy = isDizzy();
    CombatControl* c = control();
    if (!c)
        return;
    // The build-up is the damage as a share of 1.35 times the maximum health: 27 damage with a
    // dizzy value of 1 against 100 points adds 0.2, or 0.6 with the boost.
    const f32 multiplier = (hit->flags & kHitDizzyBoost) ? kDizzyBoost : 1.0f;
    const bool instant = attack.hasHitType(kHitInstantDizzy);
    // A fighter marked as dizzy at the hit gains no more, unless the attack makes dizzy at once.
    if (dizzyAtHit && !instant)
        return;
    if (instant) {
        copyHitRecord(stored, *hit);
        dizzyMeter = 1.0f;
    } else if (maxHitPoints > 0) {
        // Without a maximum there is nothing to measure the build-up by: it adds nothing.
        dizzyMeter += f32(hitDamage(*hit)) * hit->dizzy / (f32(maxHitPoints) * kDizzyScale) * multiplier;
    }
    // Time, icons and state are set on an instant attack or on the hit that crosses the limit, not
    // on each hit.
    if (!(instant || (!wasDizzy && isDizzy())))
        return;
    // An attack with its own time shows no stun icon. The record is copied because one built in
    // onContact is gone after that loop pass.
    if (attack.hasHitType(kHitDizzyTime)) {
        if (const ValuesPayload* values = valuesOf(attack, kHitDizzyTime)) {
            copyHitRecord(stored, *hit);
            dizzyTime = values->values[0];
        }
    } else {
        copyHitRecord(stored, *hit);
        dizzyTime = combatGlobals().tuning.baseDizzyTime;
        showStatusIcon(ICON_STUN, iconTests::notDizzy, gameObject(), nullptr, false);
    }
    showStatusIcon(ICON_TRIANGLE, iconTests::notDizzy, gameObject(), nullptr, false);
    const s32 state = c->getEffectiveState();
    // States 21 to 34 are kept as they are; the meter, the time and the icons have been set all
    // the same.
    if (state <= 20 || state >= 35)
        c->enterDizzy();
}

void Combat::onDeath(HitRecord* hit)
{
    handleDeath(hit);
}

bool Combat::handleDeath(HitRecord* hit)
{
    CombatControl* c = control();
    if (!c)
        return false;
    // Death is not started for a fighter in a throw, nor a second time for one already dead.
    const s32 state = c->getEffectiveState();
    if (state == CS_THROW || state == CS_DEAD)
        return false;
    if (brain)
        brain->setActive(false);
    c->enterDead(0, 0);
    // Read after enterDead, which may have set it. With any value but 0 the dust, the physics
    // change and the death script are all skipped.
    if (c->deathState != 0)
        return false;

    // deathHandled is set only at the end, so this call and the onDeath script run on the first
    // pass and not on later ones.
    if (isGnome && !deathHandled)
        combatHost::callLuaFunction("gnomeDeathSFX", gameObject() ? gameObject()->objectId : -1);
    const CharacterData* data = characterData_;
    if (!isPlayer() && data && data->fairycount != 0 && hit) {
        const Vec3 at = position();
        combatHost::playFairyDustOut(at);
        // The amount is at least 1: a fairycount of 4 or of -4 gives 1 to 4.
        const s32 count = 1 + nextRandom() % std::max(1, std::abs(data->fairycount));
        const f32 spread = f32(StyleMeter::instance().getRank()) * kSpreadPerStyleRank + data->critfairymult;
        combatHost::spawnFairyDust(at, ComplexObject::getOrientation(), ComplexObject::getCell(), count,
                                   spread, hasType(hit->attack, kHitCritFairies));
    }
    if (isPlayer()) {
        dustPouch.fairyDust = 0.0f;
        dustPouch.specialCharge = 0.0f;
    }
    combatWorld::setObjectPhysicsInWorld(gameObject(), true, true);
    if (!deathHandled) {
        const char* script = getPropString("onDeath", nullptr);
        if (script && script[0])
            combatHost::runLevelScript(script);
    }
    deathHandled = true;
    return true;
}

void Combat::onContact(void* first, const void* contact, void* third)
{
    (void)first; // the listener's own argument; the touching object's hit takes the other two
    const auto* touch = static_cast<const CharacterContact*>(contact);
    if (!touch || !touch->entries)
        return;
    for (s32 i = 0; i < touch->entryCount; ++i) {
        const CharacterContactEntry& entry = touch->entries[i];
        // For a touching object the blow comes from what it holds: each member of the contact
        // group that is held by the toucher hits this fighter.
        if (entry.type == kContactEntryObject) {
            GameObjectManager& manager = GameObjectManager::instance();
            fw::GameObjectBase* toucher = manager.findObject(entry.objectId);
            GameObjectManager::ObjectList members;
            manager.copyGroup(kContactHitGroup, members);
            for (fw::GameObjectBase* object : members) {
                CombatTarget* target = combatTargetOf(object);
                if (target && toucher && target->isHeldBy(toucher))
                    combatHost::contactHit(object, gameObject(), contact, third);
            }
        } else if (entry.type == kContactEntryAttacker) {
            AttackerObject* attacker = entry.attacker;
            // Skips the fighter's own attack side, which can be among the touches, and an attacker
            // that has no attack under way.
            if (!attacker || attacker == static_cast<AttackerObject*>(this) || !attacker->attack ||
                !isTargetable())
                continue;
            HitRecord record;
            record.hitId = nextHitId();
            record.attack = attacker->attack;
            record.dizzy = 1.0f;
            record.attacker = attacker;
            record.target = this;
            record.facing[0] = 1.0f;
            record.facing[1] = 0.0f;
            std::copy(&touch->position.x, &touch->position.x + 3, record.hitPoint);
            const f32 length = vec3Length(touch->normal);
            // Scales the normal to length 1, so (0, 3, 4) becomes (0, 0.6, 0.8). A zero normal is
            // kept as it is to avoid dividing by zero.
            const Vec3 direction = length != 0.0f ? touch->normal * (1.0f / length) : touch->normal;
            std::copy(&direction.x, &direction.x + 3, record.hitDirection);
            if (registerContactAttacker(attacker))
                deliverHit(record);
        }
    }
}

void Combat::breakShield()
{
    // Without this test a second break would play the effect again.
    if (!hasShield_)
        return;
    hasShield_ = false;
    hasSuperShield = false;
    Critter* critter = body();
    // The fighter's position is the fallback, used when there is no body to ask for the elbow
    // marker.
    Vec3 at = position();
    const Quat orientation = ComplexObject::getOrientation();
    if (critter)
        Critter::getCharacterMarkerPosition(at, *critter, "R_arm_elbow", nullptr);
    // The base key is compared, not the character's own. Bases other than these two lose the
    // shield without an effect.
    const char* base = baseCharacterKey();
    zym::Cell* cell = ComplexObject::getCell();
    if (std::strcmp(base, "evil_knight") == 0)
        combatWorld::spawnBasicEffect("characters/evil_knight_3/fx_shield_split", cell, at, orientation,
                                      kEffectLifetime, 1.0f, 0.0f);
    else if (std::strcmp(base, "pirate") == 0)
        combatWorld::spawnBasicEffect("characters/pirate_03/fx_shield_break", cell, at, orientation,
                                      kEffectLifetime, 0.001f, 0.0f);
}
