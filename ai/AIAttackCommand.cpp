/*
 * Decides when an AI character strikes, leaps or guards, and which point it turns toward
 * meanwhile. start settles whether a leap is pending, and update runs the countdowns, the special
 * guard and the turn that follows a leap. inAttackRange, tryAttack and tryLeap are separate steps
 * that update does not call. They share cooldown, stagger, attackPhase, leap and turnTimer with
 * it, so the waits they set run down only while update is being called. Steering goes through the
 * virtual getTargetPosition, which puts a thrower's goal at a stand point and sends any character
 * home when its target strays past the leash.
 */
#include "ai/AIAttackCommand.h"

#include "ai/AIBrain.h"
#include "ai/stats/AIStats.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CharacterData.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatControl.h"
#include "combat/CombatKind.h"
#include "combat/CombatState.h"
#include "core/Quat.h"
#include "core/Random.h"
#include "gameobject/GameObjectManager.h"
#include "script/LuaRef.h"

#include <cmath>
#include <cstring>

namespace {

constexpr s32 kAttackInput = 60;
constexpr f32 kMeleeRange = 5.0f;
// Squared length below which the line from thrower to target is too short to give a direction;
// dividing by it would blow up.
constexpr f32 kStandPointEpsilonSq = 0.00001f;
constexpr int kTargetBusyFlag = 23;
constexpr f32 kWalkSteer = 100.0f;
constexpr f32 kTurnToStrike = 400.0f;
constexpr f32 kTurnInPlace = 720.0f;
// Allowed on either side of the facing, so the whole cone is 40 degrees wide.
constexpr f32 kLeapFacingDegrees = 20.0f;
constexpr f32 kDegreesToRadians = 3.14159265f / 180.0f;
constexpr s32 kCharacterGroup = 12;

// Attack property types of the leaps and the custom move kinds they run as.
constexpr s32 kLeapDistances = 18;
constexpr s32 kLeapCrowdLimit = 51;
constexpr u32 kKindLeap = 2;
constexpr u32 kKindGuard = 3;
constexpr u32 kHasSpecialGuard = 1u << 3; // of the character data's attributes

constexpr const char* kLeapAttack = "attack_leap_antic";
constexpr const char* kSuperJump = "superjump_antic";

f32 distanceSqXY(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// A null text matches nothing, so characters without data or a key can be passed straight in; the
// name itself must not be null.
bool named(const char* text, const char* name)
{
    return text && std::strcmp(text, name) == 0;
}

// The attack input, when the control takes it.
bool pressAttack(CombatControl& control)
{
    if (!control.canAcceptAttack(kAttackInput))
        return false;
    control.enterAttack(kAttackInput);
    return true;
}

// Looks the attack up under the character's own key and texture group; a character without data
// uses group 0.
const CombatAttackData* leapData(const Combat& character, const char* name)
{
    const CharacterData* data = character.characterData();
    const s32 texgroup = data ? data->texgroup : 0;
    return findAttackData(character.AttackerObject::characterKey.c_str(), name, nullptr, texgroup);
}

// Null both when the attack lacks the hit type and when no properties are found for it, so
// startLeap handles the two cases with one test.
const ValuesPayload* leapValues(const CombatAttackData& attack, s32 type)
{
    if (!attack.hasHitType(type))
        return nullptr;
    const CombatAttackProperties* properties = findAttackProperties(attack, type);
    return properties ? properties->as<ValuesPayload>() : nullptr;
}

// The AI characters (anything not player-controlled) strictly within the radius of the point.
int countNearby(const Vec3& point, f32 radius)
{
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kCharacterGroup, group))
        return 0;
    int count = 0;
    for (fw::GameObjectBase* object : group) {
        const Combat* character = Combat::of(object);
        // Height counts here, unlike in the XY range tests. The character about to leap is not
        // left out, so it is counted too when it stands within the radius.
        if (character && character->controlMode_ != kControlModePlayer &&
            vec3LengthSq(character->position() - point) < radius * radius)
            ++count;
    }
    return count;
}

// The facing is the body's local +Y axis turned into the world.
Vec3 forwardOf(const Combat& character)
{
    Vec3 forward{};
    quatAxisY(forward, const_cast<Combat&>(character).gameObject()->getOrientation());
    return forward;
}

// Both directions are flattened to the XY plane and normalised, so a height difference does not
// matter. The cosine falls as the angle grows, hence the "greater than": for 20 degrees the dot
// product must exceed about 0.94.
bool facesWithin(const Combat& character, const Vec3& point, f32 degrees)
{
    Vec3 forward = forwardOf(character);
    forward.z = 0.0f;
    vec3Normalize(forward);
    const Vec3 at = character.position();
    Vec3 toward = {point.x - at.x, point.y - at.y, 0.0f};
    vec3Normalize(toward);
    return vec3Dot(forward, toward) > std::cos(degrees * kDegreesToRadians);
}

// The shield carriers that raise a special guard, by name.
struct SpecialGuard {
    const char* dataName; // matched against the character data's name; null: not so
    const char* key;      // matched against the character's own name; null: not so
    // A pointer to a settings member instead of a copied number, so specialGuard reads the current
    // setting on each call.
    f32 AIGeneralSettings::*radius;
    CustomStateFn machine;
    bool startsMachine; // the machine's first run is marked
};
const SpecialGuard kSpecialGuards[] = {
    {"evil_knight", "pirate_03", &AIGeneralSettings::specialGuardRadiusShieldKnight, guardStateMiniBoss,
     false},
    {nullptr, "witch_05", &AIGeneralSettings::specialGuardRadiusShieldWitch, guardStateWitch, true},
    {"prince_aldric", nullptr, &AIGeneralSettings::specialGuardRadiusPrinceAldric, guardStateAttacker, false},
};

// Either name is enough to match, and the first matching row wins. Null names in a row are
// skipped.
const SpecialGuard* specialGuardOf(const Combat& character)
{
    const CharacterData* data = character.characterData();
    const char* dataName = data ? data->name.c_str() : nullptr;
    const char* key = character.characterKey();
    for (const SpecialGuard& guard : kSpecialGuards)
        if ((guard.dataName && named(dataName, guard.dataName)) || (guard.key && named(key, guard.key)))
            return &guard;
    return nullptr;
}

} // namespace

void AIAttackCommand::readParams(const LuaRef& table)
{
    // Must come first: it writes the table's overrides into the character's statistics, and
    // projectileTargetRange is read from them below.
    AICommand::readParams(table);
    attackInterval = table.getFloat("attackInterval", 0.0f);
    attackRandomStaggerTime = table.getFloat("attackRandomStaggerTime", 0.0f);
    const Species* species = Species::ofObject(owner().gameObject());
    isProjectile = species && species->isProjectile;
    range = isProjectile ? owner().aiStats.projectileTargetRange.get() : kMeleeRange;
    attackPhase = 2;
    turnTimer = 0.0f;
}

// The cool-down, stagger and attack phase are left alone, so stopping and restarting the command
// does not shorten a wait.
void AIAttackCommand::start()
{
    running = true;
    if (brain->leapAtPlayer) {
        leap = true;
        // Cleared as it is taken, so one request gives one forced leap.
        brain->leapAtPlayer = false;
        return;
    }
    // Overwrites the flag either way, so an unused leap from an earlier activation does not carry
    // over.
    rollLeap();
}

void AIAttackCommand::update(f32 dt)
{
    // Without a player character everything here stands still, the cool-down and the special guard
    // included.
    if (!Combat::findPlayerCombat())
        return;
    updateTimers(dt);
    if (turnTimer <= 0.0f)
        return;
    // The turn is still made in the frame that uses up the timer: with 0.01 left and a dt of 0.03,
    // this call steers and the next one does not.
    turnTimer -= dt;
    CombatControl* control = owner().control();
    if (control && control->isAttacking())
        control->steerTowardIfFree(targetPoint(), kTurnToStrike);
}

// Leaves out untouched when there is no target; targetPoint relies on this.
void AIAttackCommand::getTargetPosition(Vec3& out)
{
    Combat* target = brain->getTarget();
    if (!target)
        return;
    const Vec3 at = target->position();
    out = at;
    if (isProjectile) {
        // The stand point lies beyond the target, `range` away from it.
        const Vec3 d = at - owner().position();
        const f32 lengthSq = vec3LengthSq(d);
        // With the thrower at x = 0, the target at x = 3 and a range of 10, the offset is 3 * (10
        // / 3) = 10 and the stand point is x = 13. When the two practically coincide, +X serves as
        // the direction.
        out = lengthSq < kStandPointEpsilonSq ? at + Vec3{range, 0.0f, 0.0f}
                                              : at + d * (range / std::sqrt(lengthSq));
    }
    const Combat& self = owner();
    // The leash measures the target's distance from home, not the stand point's. With a leash of
    // 5, a target 6 away from home gives 36 > 25 and the home point replaces whatever was computed
    // above. Zero or less means no leash.
    const f32 leash = self.aiStats.doNotGoFurtherThan.get();
    if (leash > 0.0f && vec3LengthSq(at - self.homePoint) > leash * leash)
        out = self.homePoint;
}

// The cool-down is tested here and not in tryAttack, so a caller that skips this test also skips
// the wait between attacks.
bool AIAttackCommand::inAttackRange()
{
    if (cooldown > 0.0f)
        return false;
    Combat& self = owner();
    const CombatControl* control = self.control();
    if (control && control->isAttacking())
        return false;
    Combat* target = brain->getTarget();
    if (!target)
        return false;
    // Both conditions are needed: a target in the special state without the flag can still be
    // attacked.
    const CombatControl* targetControl = target->control();
    if (targetControl && targetControl->getEffectiveState() == CS_SPECIAL &&
        target->gameObject()->hasFlag(kTargetBusyFlag))
        return false;
    // Compared as squares to save the root, and in the XY plane, so height does not affect the
    // range.
    const f32 d2 = distanceSqXY(target->position(), self.position());
    if (isProjectile) {
        const f32 m = AIGeneralSettings::instance().rangedAttackMinimumDistanceFromTarget;
        // The minimum is included and the range is not: with a minimum of 4 and a range of 10,
        // squared distances from 16 to just under 100 pass.
        return m * m <= d2 && d2 < range * range;
    }
    const f32 r = self.aiStats.attackRadius.get();
    return d2 < r * r;
}

// Phase 0 draws a stagger, phase 1 waits for it and phase 2 may press. The phases fall through
// within one call, so a stagger of zero goes from 0 to the press at once. updateTimers counts the
// stagger down, not this method.
bool AIAttackCommand::tryAttack()
{
    CombatControl* control = owner().control();
    if (!control)
        return false;
    control->steerTowardIfFree(targetPoint(), kWalkSteer);
    if (attackPhase == 0) {
        attackPhase = 1;
        stagger = randomFloat(1.0f) * attackRandomStaggerTime;
    }
    if (attackPhase == 1 && stagger <= 0.0f)
        attackPhase = 2;
    // isAttacking is asked again after the press because an accepted input need not have started
    // an attack. Until one starts, the phase stays 2 and the next call presses again without a new
    // stagger.
    if (attackPhase == 2 && !control->isAttacking() && pressAttack(*control) && control->isAttacking()) {
        cooldown = attackInterval;
        attackPhase = 0;
        return true;
    }
    return false;
}

// The chance is a percentage. isCharging is virtual and false here, so a derived command has to
// override it for the charging chance to apply.
void AIAttackCommand::rollLeap()
{
    const AIStats& stats = owner().aiStats;
    const f32 chance =
        isCharging() ? stats.leapAttackChanceCharging.get() : stats.leapAttackChanceApproaching.get();
    leap = randomFloat(100.0f) <= chance;
}

// The timers may end slightly below zero, which is why they are tested with "> 0" and "<= 0" and
// not for equality.
void AIAttackCommand::updateTimers(f32 dt)
{
    if (cooldown > 0.0f)
        cooldown -= dt;
    if (stagger > 0.0f)
        stagger -= dt;
    specialGuard();
}

// True means the leap has claimed this call, either by starting or by turning to face the target;
// false leaves the caller free to do something else.
bool AIAttackCommand::tryLeap()
{
    if (!AIGeneralSettings::instance().leapAttackEnabled || !leap)
        return false;
    Combat* target = brain->getTarget();
    if (!target)
        return false;
    Combat& self = owner();
    s32 status = LEAP_UNTRIED;
    if (startLeap(self, *target, distanceSqXY(target->position(), self.position()), status)) {
        leap = false;
        // Lets update keep turning the character toward its target during the crouch before the
        // jump.
        turnTimer = self.aiStats.leapAttackAnimCrouchTime.get();
        return true;
    }
    // The one failure that turning can cure. The leap stays pending, as it does after the other
    // failures, so a later call can try again.
    if (status == LEAP_NOT_FACING) {
        if (CombatControl* control = self.control())
            control->steerTowardIfFree(targetPoint(), kTurnToStrike);
        return true;
    }
    return false;
}

// Runs from updateTimers on every update, so each step must bear being repeated while the guard is
// held.
void AIAttackCommand::specialGuard()
{
    Combat& self = owner();
    CombatControl* control = self.control();
    Combat* target = brain->getTarget();
    if (!control || !target || !self.hasShield())
        return;
    const SpecialGuard* guard = specialGuardOf(self);
    if (!guard)
        return;
    const f32 radius = AIGeneralSettings::instance().*(guard->radius);
    if (vec3LengthSq(target->position() - self.position()) >= radius * radius) {
        control->leaveGuard();
        return;
    }
    if (control->canGuard()) {
        // A guard that is already up passes through the next branch instead, and is kept while its
        // timer has time left.
        control->enterGuard();
    } else if (control->getEffectiveState() != CS_GUARD || self.guardTimer() <= 0.0f) {
        control->leaveGuard();
        return;
    }
    // Turns to the target itself and not to targetPoint, so neither the leash nor a thrower's
    // stand point diverts the shield.
    control->steerTowardIfFree(target->position(), kTurnInPlace);
    const CharacterData* data = self.characterData();
    // A custom state function that is already set blocks a second install, which would otherwise
    // happen every frame.
    if (control->getEffectiveState() == CS_BACKDASH || control->customStateFn || !data ||
        !(data->attributes & kHasSpecialGuard))
        return;
    control->installCustomMove(guard->machine, kKindGuard, guard->startsMachine);
}

Vec3 AIAttackCommand::targetPoint()
{
    // Seeded with the own position, because getTargetPosition writes nothing without a target.
    Vec3 point = owner().position();
    getTargetPosition(point);
    return point;
}

// The squared distance comes from the caller, and tryLeap passes it in the XY plane. The status is
// often set ahead of the tests it covers, so it is final only on return.
bool startLeap(Combat& character, Combat& target, f32 distSq, s32& status)
{
    status = LEAP_UNTRIED;
    CombatControl* control = character.control();
    if (!control || !control->canAcceptAttack(kAttackInput) || control->isAttacking()) {
        status = LEAP_NOT_ACCEPTED;
        return false;
    }

    // Set in advance for both early returns below: no usable attack, and an attack without its
    // distances or crowd limit.
    status = LEAP_NO_DATA;
    const CombatAttackData* leapAttack = leapData(character, kLeapAttack);
    const CombatAttackData* superJump =
        character.aiStats.canDoSpecialAttack ? leapData(character, kSuperJump) : nullptr;
    const CombatAttackData* chosen = leapAttack ? leapAttack : superJump;
    // With both attacks available the choice is an even draw; otherwise the one that exists is
    // taken.
    if (leapAttack && superJump)
        chosen = randomFloat(100.0f) > 50.0f ? superJump : leapAttack;
    if (!chosen)
        return false;
    const ValuesPayload* distances = leapValues(*chosen, kLeapDistances);
    const ValuesPayload* crowd = leapValues(*chosen, kLeapCrowdLimit);
    if (!distances || !crowd)
        return false;

    // Both ends are excluded: with 3 and 10, squared distances of 9 and 100 are refused and those
    // between pass. A maximum of 0 means no upper limit.
    const f32 minimum = distances->values[0];
    const f32 maximum = distances->values[1];
    if (distSq <= minimum * minimum) {
        status = LEAP_TOO_CLOSE;
        return false;
    }
    if (maximum != 0.0f && distSq >= maximum * maximum) {
        status = LEAP_TOO_FAR;
        return false;
    }
    if (!facesWithin(character, target.position(), kLeapFacingDegrees)) {
        status = LEAP_NOT_FACING;
        return false;
    }

    status = LEAP_STARTED;
    const int nearby =
        countNearby(target.position(), AIGeneralSettings::instance().leapAttackEnemySearchRange);
    // The limit itself is allowed: with 2, two nearby characters pass and three refuse the leap.
    // Zero switches the test off.
    if (crowd->integer != 0 && nearby > crowd->integer) {
        status = LEAP_CROWDED;
        return false;
    }
    // Comes before the custom move, so a refusal leaves no leap state machine installed.
    if (!control->startComboMove("special", chosen->name.c_str())) {
        status = LEAP_REFUSED;
        return false;
    }
    control->installCustomMove(chosen == superJump ? customStateSuperJump : customStateLeapAttack, kKindLeap,
                               true);
    control->thrownLink.set(target.gameObject());
    return true;
}
