/*
 * Runs one AI character frame by frame: it picks a command slot, updates the command in it and
 * then steps the combat control. update finds the target once and keeps it for the frame,
 * chooseSlot ranks the slots, and switchTo stops the old command and starts the new one. Replacing
 * a command, enabling, disabling and changing the target mode all go through stopActive, which
 * leaves no slot active, so the next choice starts its command afresh. The brain owns the commands
 * and tolerates an empty slot.
 */
#include "ai/AIBrain.h"

#include "ai/AttackSlotCoordinator.h"
#include "ai/stats/AIStats.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatState.h"
#include "core/DebugOption.h"
#include "core/Random.h"
#include "script/LuaRef.h"

#include <cmath>

namespace {

// The target's flag that makes the characters around it wince.
constexpr int kWinceFlag = 23;
// In the AI-attacks-AI mode every brain hears at least this far.
constexpr f32 kAttacksAIHearing = 15.0f;
// How far an AI-attacks-AI brain looks for a new target.
constexpr f32 kAttacksAIRadius = 5.0f;
// findNearestCharacter's filter: AI-controlled characters, living, on either side.
constexpr u32 kFindAIEitherSide = 0x1 | 0x8 | 0x10;

// The option is looked up once, on the first call, but its value is read each time. An option not
// found then stays off.
bool attacksAIOption()
{
    static const DebugOption* const option = findDebugOption("ai/aiAttacksAI");
    return option && option->value != 0;
}

} // namespace

AIBrain::AIBrain(Combat& owner) : owner(&owner)
{
    const f32 cowardChance = owner.aiStats.cowardChance.get();
    // This roll decides for good whether the character can flee: slotOfType sends a flee command
    // set later to the see-player slot, and shouldFlee needs the flee slot filled.
    if (cowardChance > 0.0f && randomFloat(100.0f) <= cowardChance)
        commands[SLOT_FLEE] = AICommand::createFromDefs(AICOMMAND_FLEE_TARGET, *this);
    commands[SLOT_WINCE] = new AICommand_Wince(*this);
    if (attacksAIOption())
        setHasTarget(true);
}

AIBrain::~AIBrain()
{
    for (AICommand*& held : commands) {
        delete held;
        held = nullptr;
    }
    targetLink.reset();
}

// Choosing the active slot again does nothing, so a running command is not restarted every frame.
// The index changes between the two calls, so activeCommand already names the new command when its
// start runs.
void AIBrain::switchTo(s32 slot)
{
    if (slot == activeSlot)
        return;
    if (AICommand* old = activeCommand())
        old->stop();
    activeSlot = slot;
    if (AICommand* next = activeCommand())
        next->start();
}

void AIBrain::stopActive()
{
    if (AICommand* active = activeCommand())
        active->stop();
    activeSlot = SLOT_NONE;
}

bool AIBrain::winceCalled(Combat* target) const
{
    if (!target || !target->gameObject()->hasFlag(kWinceFlag))
        return false;
    const CombatControl* control = target->control();
    // Null when the target has no control or holds nobody. Null differs from the owner, so the
    // wince is then called for as well.
    const CombatTarget* held = control ? control->heldTarget() : nullptr;
    return held != static_cast<const CombatTarget*>(owner);
}

void AIBrain::chooseSlot(Combat* target)
{
    if (shouldFlee()) {
        // The first fleeing frame starts the command; later frames ask whether it has escaped.
        if (activeSlot != SLOT_FLEE) {
            switchTo(SLOT_FLEE);
        } else if (commands[SLOT_FLEE]->hasEscaped()) {
            // The slot stays active for this frame; from the next on nothing is left to flee with.
            delete commands[SLOT_FLEE];
            commands[SLOT_FLEE] = nullptr;
        }
        return;
    }
    if (winceCalled(target)) {
        if (commands[SLOT_WINCE] && activeSlot != SLOT_WINCE)
            switchTo(SLOT_WINCE);
        // Returns even if no wince command exists, so the see-player command is not chosen while
        // the wince is called for.
        return;
    }
    if (commands[SLOT_SEE_PLAYER] && seesPlayer()) {
        switchTo(SLOT_SEE_PLAYER);
        return;
    }
    // Idle is chosen even when its slot is empty; activeCommand is then null and update runs no
    // command.
    switchTo(SLOT_IDLE);
}

void AIBrain::update(f32 dt)
{
    if (owner->controlMode() != kControlModeAI)
        return;
    CombatControl* control = owner->control();
    Combat* target = getTarget();
    // The target is stored before the flag is raised, since from then on getTarget answers with
    // the stored value, null included. The flag must be lowered again on every way out, or the
    // brain would stay with this target.
    updateTarget = target;
    updating = true;
    const bool playerControl = combatHost::combatInputEnabled();

    if (!enabled) {
        if (control && control->getEffectiveState() == CS_DEAD)
            control->tick(&dt);
    } else {
        chooseSlot(target);
        // With combat input off, every slot but idle is halted, so idle behaviour goes on. A
        // charmed halt stops idle too.
        if ((!playerControl && activeSlot != SLOT_IDLE) || isCharmedHalt()) {
            owner->stopMovement();
            if (control && control->canMove())
                control->returnToNeutral();
        } else if (AICommand* active = activeCommand()) {
            active->update(dt);
        }
    }

    // Runs after the command's update, so what the command asked of the control is stepped in the
    // same frame.
    if (control && (playerControl || activeSlot == SLOT_IDLE))
        control->tick(&dt);
    updating = false;
}

AIBrain* AIBrain::of(Combat* character)
{
    return character ? dynamic_cast<AIBrain*>(character->brain.get()) : nullptr;
}

// Patrols, marker moves and any unknown type go to the idle slot. Setting an unknown type
// therefore empties idle, as createDefault builds nothing for it.
s32 AIBrain::slotOfType(s32 type)
{
    switch (type) {
    case AICOMMAND_SEEK_AND_DESTROY:
    case AICOMMAND_FLEE_TARGET:
    case AICOMMAND_EMPTY:
    case AICOMMAND_STAND_GROUND:
    case AICOMMAND_STAND_GROUND_TEMPORARY:
    case AICOMMAND_ATTACK_WHEN_APPROACHED:
    case AICOMMAND_HIT_AND_RUN:
    case AICOMMAND_GROUP_ATTACK:
    case AICOMMAND_PROJECTILE_ATTACK:
        return SLOT_SEE_PLAYER;
    default:
        return SLOT_IDLE;
    }
}

// The active command has to be stopped before it is deleted. stopActive also clears the active
// slot; otherwise switchTo would find the slot unchanged and not start the replacement. The
// deletion is immediate, so a command must not touch its members after a call that ends here for
// its own slot.
s32 AIBrain::emptySlotOf(s32 type)
{
    const s32 slot = slotOfType(type);
    if (slot == activeSlot)
        stopActive();
    delete commands[slot];
    commands[slot] = nullptr;
    return slot;
}

void AIBrain::setCommand(s32 type, const LuaRef& parameters)
{
    const s32 slot = emptySlotOf(type);
    commands[slot] = AICommand::createDefault(type, parameters, *this);
}

void AIBrain::setCommandFromDefs(s32 type)
{
    const s32 slot = emptySlotOf(type);
    commands[slot] = AICommand::createFromDefs(type, *this);
}

// Enabling a brain that is already enabled still stops its command, which starts anew if chosen in
// the next update.
void AIBrain::enable()
{
    enabled = true;
    stopActive();
}

void AIBrain::disable()
{
    enabled = false;
    stopActive();
}

void AIBrain::setActive(bool active)
{
    if (active)
        enable();
    else
        disable();
}

void AIBrain::setHasTarget(bool flag)
{
    if ((attacksAI != 0) == flag)
        return;
    // Side 0 becomes 1 and any other side becomes 0; leaving the mode restores the natural side.
    const u32 side = flag ? (owner->naturalSide() == 0 ? 1u : 0u) : owner->naturalSide();
    // Both base classes hold a team of their own, and the two must agree.
    owner->AttackerObject::team = side;
    owner->CombatTarget::team = side;
    owner->stopMovement();
    stopActive();
    attacksAI = flag ? 1 : 0;
    targetLink.reset();
}

Combat* AIBrain::getTarget()
{
    if (updating)
        return updateTarget;
    if (!attacksAI)
        return Combat::findPlayerCombat();
    // A linked target is kept while it lives, even beyond the search radius; a new search runs
    // only once it is dead or gone.
    if (Combat* linked = Combat::of(targetLink.target()); linked && !linked->CombatTarget::isDead())
        return linked;
    Combat* found =
        Combat::findNearestCharacter(owner->position(), kFindAIEitherSide, owner, kAttacksAIRadius, nullptr);
    targetLink.set(found ? found->gameObject() : nullptr);
    return found;
}

fw::GameObjectBase* AIBrain::target()
{
    Combat* found = getTarget();
    return found ? found->gameObject() : nullptr;
}

bool AIBrain::shouldFlee() const
{
    const s32 maxHitPoints = owner->CombatTarget::maxHitPoints;
    // The hit point test also protects the division below.
    if (!commands[SLOT_FLEE] || maxHitPoints <= 0)
        return false;
    // 30 of 120 hit points give 25 percent: a threshold of 30 makes the character flee, one of
    // exactly 25 does not.
    const f32 percent = 100.0f * f32(owner->CombatTarget::hitPoints) / f32(maxHitPoints);
    return percent < owner->aiStats.cowardBelowHpPercentage.get();
}

// Being dizzy as well, or fighting other AI characters, lifts the halt.
bool AIBrain::isCharmedHalt() const
{
    const CombatControl* control = owner ? owner->control() : nullptr;
    return control && control->findStateRecord(CS_CHARMED) && !control->findStateRecord(CS_DIZZY) &&
           !attacksAI;
}

bool AIBrain::seesPlayer()
{
    Combat* target = getTarget();
    if (!target)
        return false;
    const AIStats& stats = owner->aiStats;
    f32 hearing = stats.hearingRadius.get();
    // A radius of 8 becomes 15, while one of 20 stays.
    if (attacksAI && hearing <= kAttacksAIHearing)
        hearing = kAttacksAIHearing;
    return canSee(*target, stats.sightRadius.get(), stats.sightConeAngle.get(), hearing);
}

bool AIBrain::canSee(Combat& target, f32 sightRadius, f32 coneAngle, f32 hearingRadius) const
{
    Vec3 d = target.position() - owner->position();
    const f32 distSq = vec3LengthSq(d);
    // Hearing works in every direction and is tested first, so a close target is noticed whatever
    // the cone or the sight radius.
    if (distSq < hearingRadius * hearingRadius)
        return true;
    if (distSq >= sightRadius * sightRadius)
        return false;
    // The cone is measured round the target's own facing: its body's local +Y in the world.
    const Critter* body = target.body();
    const Quat q = body ? body->getOrientation() : kQuatIdentity;
    // The second column of the quaternion's rotation matrix; the identity gives (0, 1, 0).
    const Vec3 forward = {2.0f * (q.x * q.y - q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                          2.0f * (q.y * q.z + q.x * q.w)};
    if (distSq > 0.0f)
        d = d * (1.0f / std::sqrt(distSq));
    // The cone angle is the full width in radians, hence the half: an angle of 2 compares with
    // cos(1), about 0.54.
    return vec3Dot(forward, d) > std::cos(coneAngle * 0.5f);
}

namespace aiBrain {

CombatBrain* makeBrain(Combat& owner)
{
    return new AIBrain(owner);
}

CombatAttackSlots* makeAttackSlots(Combat& owner)
{
    return new AttackSlotCoordinator(owner);
}

void install()
{
    combatBrainHost::setMakers(makeBrain, makeAttackSlots);
}

} // namespace aiBrain
