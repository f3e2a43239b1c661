// The ice dragon's control: its construction, the per-frame update and state machine, the attack
// plan, its answers as a combat target, and the battle's progress and script interface.
#include "combat/IceDragonControl.h"

#include "body/CharacterKind.h"
#include "body/CollisionParts.h"
#include "body/Critter.h"
#include "combat/ActorFlyerControl.h"
#include "combat/CharacterData.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHitList.h"
#include "combat/CombatHost.h"
#include "combat/CombatTables.h"
#include "combat/HitEffects.h"
#include "control/ControlFactory.h"
#include "core/DebugOption.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "gameobject/Cameraman.h"
#include "gameobject/ZUvoLocation.h"
#include "physics/PhysicsFrame.h"
#include "platform/os/Os.h"
#include "script/ZUvoBeh_Timer.h"

#include <algorithm>
#include <cmath>

// The dragon that the target answers and wingBlastSpeedScale go by, whichever object they are
// asked through. The constructor sets it, and it is null when no dragon exists.
IceDragonControl* IceDragonControl::current = nullptr;
// Gates the whole update: the constructor lowers it and activate raises it.
bool dragonBattleActive = false;

const char* const IceDragonControl::kCollisionPartNames[kCollisionPartCount] = {
    "root", "L_knee", "R_knee", "neck", "head", "L_wrist", "R_wrist", "L_wing", "R_wing", "tail"};

namespace {

// Animation ids of the standard table.
constexpr s32 kAnimTurnLeft = 14;
constexpr s32 kAnimTurnRight = 15;
constexpr s32 kAnimRecoilHeavy = 56; // "bp_recoil_02"
constexpr s32 kAnimRecoilLight = 57; // "bp_recoil_01"
constexpr s32 kAnimDefeatRoar = 87;  // "defeat_roar"
constexpr s32 kAnimSeesGnome = 90;   // "roar_sees_gnome"

constexpr s32 kAnimChannel = 0;
constexpr s32 kPrimaryInstance = 0;

// The attack plan: pairs of attack states. Rows 0..7 serve the near and middle bands, 8..12 the far.
constexpr s32 kPlanRows[13][2] = {
    {7, 10}, {12, 6}, {9, 11}, {12, 7}, {6, 7}, {10, 12}, {12, 11},
    {12, 12}, {11, 10}, {9, 11}, {6, 7}, {12, 10}, {12, 12},
};
// The two counts have to add up to the 13 rows of the plan, near rows first, because
// refillAttackPlan draws its row from them.
constexpr s32 kNearRows = 8;
constexpr s32 kFarRows = 5;

// The difficulty tables, by the player's defeats (0..4).
constexpr f32 kCooldownScale[5] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
constexpr f32 kAnimSpeedBase[5] = {1.2f, 1.0f, 0.985f, 0.975f, 0.95f};
constexpr f32 kDamageBase[5] = {1.2f, 0.9f, 0.6f, 0.35f, 0.15f};
constexpr f32 kHeadHitScale[5] = {1.0f, 1.05f, 1.1f, 1.2f, 1.5f};

// The phase rows of the two scales: phases 0..3, then any other phase.
constexpr f32 kAnimSpeedByPhase[5] = {0.75f, 0.9f, 1.1f, 1.0f, 0.9f};
constexpr f32 kDamageByPhase[5] = {0.5f, 0.85f, 1.0f, 0.5f, 0.85f};

// The phase-2 cool-down draw: the generator's 0..32767 mapped onto 0.2..0.5.
constexpr f32 kPhase2DrawScale = 9.155553e-6f;
constexpr f32 kPhase2DrawBase = 0.2f;

// The neutral step faces the player once the forward axis is this close to the direction.
constexpr f32 kFacingDot = 0.95f;
constexpr f32 kTurnBlend = 0.5f;
constexpr f32 kHitBlend = 0.5f;
constexpr f32 kLookBlend = 0.25f;
// A direction whose horizontal length is at most 0.1 needs no turn.
constexpr f32 kTurnThresholdSq = 0.01f;
// The share of the remaining turn covered per second and degree per second of turn rate.
constexpr f32 kTurnShare = 0.003f;
constexpr f32 kMarkerOpen = 0.5f;

constexpr f32 kHitInvulnerableTime = 0.5f;
constexpr f32 kPhase2HeadHit = 0.325f;
constexpr f32 kNeutralHeadHit = 1.0f;
constexpr f32 kAttackingHeadHit = 0.5f;
constexpr int kHeavyHitFlag = 11;
constexpr int kSpecialHitFlag = 36;
constexpr int kRumbleHitFlag = 3;
constexpr f32 kHeavyHitScale = 1.25f;
constexpr f32 kSpecialHitScale = 1.75f;
constexpr combatHost::RumblePulse kHeadHitRumble = {0.0f, 1.0f, 0.2f, 0.05f};

constexpr s32 kCameraBehaviorToStop = 5;
constexpr s32 kBossCameraBehavior = 66;
constexpr u32 kDragonTeam = 2;
constexpr s32 kHudMeterKind = 2;

constexpr const char kCharacterKey[] = "icedragon";
constexpr const char kProgressVariable[] = "icedragonBattleProgress";
constexpr const char kHeadHitsVariable[] = "icedragonHeadHits";
constexpr const char* const kLevelScripts[3] = {"pvk_icecave_20", "pvk_icecave_21", "pvk_icecave_22"};
constexpr const char* const kMeterTextures[3] = {
    "menus/level_icons/corwys_quest/3_ice_cave/dragonmeter_empty.tif",
    "menus/level_icons/corwys_quest/3_ice_cave/dragonmeter_fill.tif",
    "menus/level_icons/corwys_quest/3_ice_cave/dragonmeter.tif",
};

// Asking for the record here builds it at start-up instead of at the first call of classRecord.
[[maybe_unused]] const fw::RTTI& registered = IceDragonControl::classRecord();

fw::GameObjectBase* battlePlayer()
{
    return combatGlobals().player.target();
}

bool playerFrozen(fw::GameObjectBase* player)
{
    const Combat* fighter = Combat::of(player);
    return fighter && fighter->isFrozen();
}

Vec3 unitOrZero(const Vec3& v)
{
    const f32 length = vec3Length(v);
    // A zero vector stays zero instead of being divided by its length.
    return length > 0.0f ? v * (1.0f / length) : Vec3{0.0f, 0.0f, 0.0f};
}

s32 phaseRow(s32 phase)
{
    return phase >= 0 && phase <= 3 ? phase : 4;
}

f32 markerValue(const MarkerState& marker)
{
    return marker.current[POSE_WEIGHT];
}

Vec3 markerOffset(const MarkerState& marker)
{
    return {marker.current[POSE_TRANSLATION], marker.current[POSE_TRANSLATION + 1],
            marker.current[POSE_TRANSLATION + 2]};
}

} // namespace

const fw::RTTI& IceDragonControl::classRecord()
{
    static const fw::RTTI record("Control_IceDragon", "zuvo::ZUvoBipedControl");
    return record;
}

ZUvoCritterControl* IceDragonControl::create()
{
    return new IceDragonControl;
}

// The newest dragon takes over as current and the battle waits for activate. Without the
// "bossIceDragon" table the wing blast values stay as the class sets them.
IceDragonControl::IceDragonControl() : hitList(new CombatHitList)
{
    dragonBattleActive = false;
    current = this;
    const LuaRef table = combat::globalTable("bossIceDragon");
    if (!combat::isTable(table))
        return;
    const f32 zero[3] = {0.0f, 0.0f, 0.0f};
    table.getVector3("combatSpeedScalesFacingDragonDuringWingBlast", &wingBlastFacingScales.x, zero);
    table.getVector3("combatSpeedScalesWithBackToDragonDuringWingBlast", &wingBlastBackScales.x, zero);
    table.getVector3("wingBlastCharacterForces", &wingBlastCharacterForces.x, zero);
}

IceDragonControl::~IceDragonControl()
{
    delete hitList;
    // A restarted level makes its new dragon before the old one goes: that one stays current.
    if (current == this)
        current = nullptr;
}

void IceDragonControl::attach(ZUvoCritter* critter)
{
    ZUvoBipedControl::attach(critter);
}

s32 IceDragonControl::difficultyIndex()
{
    // The result indexes tables of five entries in both of the dragon's source files, so
    // kMaxPlayerDefeats must not go above 4 unless they all grow.
    return std::clamp(combatGlobals().bossStage, 0, kMaxPlayerDefeats);
}

// ---- the per-frame update ----

void IceDragonControl::update(f32 dt)
{
    if (!dragonBattleActive || !character)
        return;
    if (battleStarted && health > 0.0f)
        combatHost::postHudMessage(kHudMeterKind);
    // The state goes first, so that a turn or move it asks for is carried out in the same update.
    stepState(dt);
    turnAndMove(dt);

    // A player's death is counted once per battle: activate raises the flag and the first update
    // that sees the player dead lowers it. The count stops at its maximum, and later battles get
    // easier through difficultyIndex.
    if (countDefeatPending) {
        CombatTarget* playerTarget = combatTargetOf(battlePlayer());
        if (playerTarget && playerTarget->isDead()) {
            countDefeatPending = false;
            s32& defeats = combatGlobals().bossStage;
            defeats = std::min(defeats + 1, kMaxPlayerDefeats);
        }
    }

    // Looked up once, on the first update that gets here; the result is kept, even a null one.
    static DebugOption* const showCollision = DebugOptionRegistry::instance().find("boss/show collision");
    if (showCollision && showCollision->value != 0 && partsTagged)
        if (BodyInstance* body = character->primaryInstance())
            drawCollisionParts(*body);
}

void IceDragonControl::turnAndMove(f32 dt)
{
    const Quat before = character->getOrientation();
    Quat q = before;
    bool turned = false;
    if (!facingReached) {
        // A turn request lasts for one update, so a state that wants to keep turning has to ask
        // again every time.
        facingReached = true;
        const Vec3 flat = {moveDirection.x, moveDirection.y, 0.0f};
        if (vec3LengthSq(flat) > kTurnThresholdSq && std::isfinite(dt)) {
            // At a turn rate of 200 and a step of 1/30 second this covers 0.02 of the remaining
            // angle, so the turn slows down as it nears its goal. The clamp keeps a long step from
            // turning past it.
            const f32 t = std::clamp(dt * turnRate * kTurnShare, 0.0f, 1.0f);
            quatSlerp(q, before, ActorFlyerControl::lookAlong(flat), t);
        }
        turned = true;
    }
    // With neither a turn nor a speed the frame is left alone; a turn on the spot goes on and
    // writes a zero velocity.
    if (!turned && speed == 0.0f)
        return;
    const ZUvoSpecies& species = *character->species;
    Vec3 velocity = {0.0f, 0.0f, 0.0f};
    if (speed != 0.0f) {
        Vec3 axis{};
        // The movement follows the orientation from before this update's turn: the X axis when
        // strafing, else the forward Y axis.
        quatAxis(axis, strafing ? 0 : 1, before);
        velocity = axis * (speed * species.runSpeed);
    }
    if (PhysicsFrame* frame = character->physicsFrame)
        if (vec3IsFinite(velocity) && quatIsFinite(q)) {
            frame->velocity = velocity;
            frame->orientation = q;
            frame->cellPlacement = false;
        }
    // A special rate, such as the breath's, holds for one update and then gives way to the
    // species' own.
    if (facingReached && turnRate != species.turnSpeed)
        turnRate = species.turnSpeed;
}

void IceDragonControl::stepState(f32 dt)
{
    if (!ownerObject())
        return;
    // While combat input is off, timers and attacks stand still, unless the player is frozen: then
    // the dragon goes on.
    if (combatHost::applicationPresent() && !combatHost::combatInputEnabled() && !playerFrozen(battlePlayer()))
        return;
    // The time after a hit does not run during the recoil itself, so the full 0.5 is still left
    // when the recoil ends.
    if (state != kStateHit)
        hitInvulnerableTime = std::max(hitInvulnerableTime - dt, 0.0f);
    // Must come before the state's step, which reads the hit window and the attack points of this
    // update.
    trackAttackPoint();

    if (state == kStateNeutral) {
        stepNeutral(dt);
        return;
    }
    if (const StepAction step = attackStepOf(state)) {
        (this->*step)(dt);
        return;
    }
    // The states left over, such as the recoil and the look around, have no step of their own and
    // just last as long as their animation.
    if (!character->isAnimDone(kAnimChannel))
        return;
    // A hit that moved the battle on is answered with a wing blast; any other recoil leads back to
    // neutral, where setState may still take a planned attack.
    if (state == kStateHit && wingBlastAfterHit)
        setState(kStateWingBlast, true);
    else
        setState(kStateNeutral, true);
}

void IceDragonControl::stepNeutral(f32 dt)
{
    // Closes the window, so that a marker still open in the next update counts as a new opening
    // with its own hit id.
    hitWindowOpen = false;
    // The cool-down runs in neutral alone, so neither an attack nor a recoil uses it up.
    attackCooldown = std::max(attackCooldown - dt, 0.0f);
    fw::GameObjectBase* player = battlePlayer();
    if (!player) {
        // Nobody to face or fight: the dragon waits where it stands.
        stop();
        return;
    }
    const Vec3 d = unitOrZero(combat::positionOf(player) - combat::positionOf(ownerObject()));
    const Quat q = character->getOrientation();
    Vec3 forward{};
    quatAxisY(forward, q);
    if (vec3Dot(forward, d) > kFacingDot) {
        stop();
    } else {
        moveToward(combat::positionOf(player));
        Vec3 right{};
        quatAxisX(right, q);
        // The sign of the player's offset along the right axis picks the side; a player exactly
        // behind gives 0 and a turn to the left.
        playOwnerAnim(vec3Dot(right, d) > 0.0f ? kAnimTurnRight : kAnimTurnLeft, false, kTurnBlend,
                      animSpeedScale());
    }
    // With 0 as the answer the dragon stays neutral and asks again on the next update.
    if (attackCooldown <= 0.0f)
        if (const s32 next = chooseNextAttack(); next != 0)
            setState(next, true);
}

void IceDragonControl::playOwnerAnim(s32 anim, bool loop, f32 blend, f32 channelSpeed)
{
    if (!character)
        return;
    // A looping animation is not given the restart flag, and a blend of 0 switches at once and
    // leaves the fade time unset.
    const u32 flags = (loop ? PLAY_LOOP : PLAY_RESTART) | (blend == 0.0f ? PLAY_IMMEDIATE : 0u);
    character->playAnimIndex(anim, flags, nullptr, kAnimChannel);
    if (blend != 0.0f)
        character->setFadeTime(blend);
    character->setChannelSpeed(kPrimaryInstance, kAnimChannel, channelSpeed);
}

// ---- the state machine ----

IceDragonControl::Action IceDragonControl::enterActionOf(s32 id)
{
    switch (id) {
    case kStateHit:
        return &IceDragonControl::hitReaction;
    case kStateBreath:
        return &IceDragonControl::startBreath;
    case kStateSwipe:
        return &IceDragonControl::startSwipe;
    case kStateWingBlast:
        return &IceDragonControl::startWingBlast;
    case kStateRoar:
        return &IceDragonControl::roarWithIcicles;
    case kStateBite:
        return &IceDragonControl::startBite;
    case kStatePound:
        return &IceDragonControl::startPound;
    case kStateSpit:
        return &IceDragonControl::startSpit;
    default:
        // A state without an enter action is simply stored by setState.
        return nullptr;
    }
}

// A null answer makes stepState wait for the animation's end, so a new attack state needs a case
// here as well as in enterActionOf.
IceDragonControl::StepAction IceDragonControl::attackStepOf(s32 id)
{
    switch (id) {
    case kStateBreath:
        return &IceDragonControl::stepBreath;
    case kStateSwipe:
        return &IceDragonControl::stepSwipe;
    case kStateWingBlast:
        return &IceDragonControl::stepWingBlast;
    case kStateRoar:
        return &IceDragonControl::stepRoar;
    case kStateBite:
        return &IceDragonControl::stepBite;
    case kStatePound:
        return &IceDragonControl::stepPound;
    case kStateSpit:
        return &IceDragonControl::stepSpit;
    default:
        return nullptr;
    }
}

void IceDragonControl::roarWithIcicles()
{
    const bool fallingIcicles = true;
    roar(&fallingIcicles);
}

bool IceDragonControl::setState(const s32* newState, const bool* runEnter)
{
    // Copied before anything else, because the caller's pointer may refer to a value that changes
    // during the call.
    const s32 next = *newState;
    // Leaving an attack sets the pause before the next one. The third phase draws 0.2 to 0.5, the
    // second 0.5 to 0.7 and the others 0.6 to 0.8; after four defeats the draw is doubled, so the
    // third phase waits 0.4 to 1.0.
    if (isAttackState(state)) {
        f32 r;
        if (phase == 2)
            r = f32(os::crtRand()) * kPhase2DrawScale + kPhase2DrawBase;
        else if (phase == 1)
            r = crtRandomRange(0.5f, 0.7f);
        else
            r = crtRandomRange(0.6f, 0.8f);
        attackCooldown = r * kCooldownScale[difficultyIndex()];
    }
    // A new attack gets its own hit id and an empty hit list, so targets struck by the last one
    // can be struck again.
    if (isAttackState(next)) {
        attackSerial = nextHitId();
        hitList->clear();
    }
    // A queued attack takes the place of neutral, so the two attacks of a plan row follow each
    // other without the cool-down between them. The nested call cannot come back here, since the
    // plan holds attack states alone.
    if (next == kStateNeutral && !attackPlan.empty())
        if (const s32 planned = popAttack(); planned != 0)
            return setState(planned, true);
    // The start runs while state still holds the old value. The starts call setState themselves
    // with runEnter off, and the line below then stores the same state again.
    if (*runEnter)
        if (const Action enter = enterActionOf(next))
            (this->*enter)();
    state = next;
    return true;
}

// The by-value form the attack steps use.
bool IceDragonControl::setState(s32 newState, bool runEnter)
{
    return setState(&newState, &runEnter);
}

s32 IceDragonControl::chooseNextAttack()
{
    if (isAttackState(state))
        return 0;
    fw::GameObjectBase* player = battlePlayer();
    const s32 band = distanceBand(player);
    if (band == 0)
        return 0;
    // A frozen player gets one set attack by distance; the plan is neither used nor changed.
    if (playerFrozen(player))
        return band == 1 ? kStateSwipe : band == 2 ? kStateBite : kStateRoar;
    if (band == 1) {
        // Close by, the second and the last phase swipe on 4 of 10 draws and the third on 9 of 10.
        // The other draws go on to the plan.
        if ((phase == 1 || phase == 3) && os::crtRand() % 10 <= 3)
            return kStateSwipe;
        if (phase == 2 && os::crtRand() % 10 < 9)
            return kStateSwipe;
    }
    if (attackPlan.empty())
        refillAttackPlan();
    return popAttack();
}

s32 IceDragonControl::refillAttackPlan()
{
    // Never adds to a plan still running, and plans nothing in the last stage, where just the
    // choices made before the plan in chooseNextAttack are left.
    if (!attackPlan.empty() || battleProgress == 3)
        return 0;
    const s32 band = distanceBand(battlePlayer());
    if (band == 0)
        return 0;
    // A draw of 13 gives row 13 % 5 + 8 = 11 for a far player and row 13 % 8 = 5 for a nearer one.
    const s32 row = band == 3 ? os::crtRand() % kFarRows + kNearRows : os::crtRand() % kNearRows;
    queueAttack(&kPlanRows[row][0]);
    queueAttack(&kPlanRows[row][1]);
    return s32(attackPlan.size());
}

void IceDragonControl::queueAttack(const s32* attackState)
{
    // States that are not attacks are dropped, which keeps setState from being sent back to
    // neutral by its own plan.
    if (attackState && isAttackState(*attackState))
        attackPlan.push_back(*attackState);
}

s32 IceDragonControl::popAttack()
{
    if (attackPlan.empty())
        return 0;
    const s32 next = attackPlan.front();
    attackPlan.pop_front();
    return next;
}

s32 IceDragonControl::distanceBand(fw::GameObjectBase* player) const
{
    fw::GameObjectBase* owner = ownerObject();
    if (!player || !owner)
        return 0;
    // Squared lengths are compared, so no root is needed. A player exactly on a radius belongs to
    // the band outside it, and 0 is kept for a missing player or owner.
    const f32 d2 = vec3LengthSq(combat::positionOf(owner) - combat::positionOf(player));
    if (d2 < nearRadius * nearRadius)
        return 1;
    if (d2 < midRadius * midRadius)
        return 2;
    return 3;
}

f32 IceDragonControl::animSpeedScale() const
{
    // With no defeats in the first phase this is 1.2 * 0.75 = 0.9; after four defeats in the third
    // phase it is 0.95 * 1.1 = 1.045.
    return kAnimSpeedBase[difficultyIndex()] * kAnimSpeedByPhase[phaseRow(phase)];
}

f32 IceDragonControl::attackDamageScale() const
{
    // Ranges from 1.2 * 1.0 = 1.2, with no defeats in the third phase, down to 0.15 * 0.5 = 0.075
    // after four defeats in the first or last phase.
    return kDamageBase[difficultyIndex()] * kDamageByPhase[phaseRow(phase)];
}

void IceDragonControl::trackAttackPoint()
{
    if (!attackMarker || !character)
        return;
    const ZUvoSpecies* species = character->species;
    const f32 scale = species ? species->scale : 1.0f;
    const f32 anchorZ = species ? species->anchorZ : 0.0f;
    // The old point is kept so that meleeHitTest can sweep the stretch between the two and a fast
    // swing does not skip over a target.
    previousAttackPoint = attackPoint;
    Vec3 offset{};
    // The marker's offset is in the body's own space: it is scaled and turned first, then moved to
    // the character, and the height of the anchor is added last.
    quatRotateVector(offset, character->getOrientation(), markerOffset(*attackMarker) * scale);
    attackPoint = character->getPosition() + offset;
    attackPoint.z += scale * anchorZ;
    const bool open = markerValue(*attackMarker) >= kMarkerOpen;
    // A new id and an empty list at each opening let an animation with two windows strike the same
    // target once in each.
    if (!hitWindowOpen && open) {
        attackSerial = nextHitId();
        hitList->clear();
    }
    hitWindowOpen = open;
}

void IceDragonControl::findAttackMarker()
{
    attackMarker = character ? character->BodyInstanceList::findMarker("m_attack") : nullptr;
}

s32* IceDragonControl::hitFlagFor(s32 attackState)
{
    // Null for a state outside the range, so callers must test the result.
    if (attackState < kFirstHitFlagState || attackState > kLastHitFlagState)
        return nullptr;
    return &attackHitFlags[attackState - kFirstHitFlagState];
}

void IceDragonControl::setOwner(fw::GameObjectBase* owner)
{
    ownerLink.set(owner);
    if (PhysicsFrame* frame = character ? character->physicsFrame : nullptr) {
        // The dragon's own shape neither blocks nor is blocked: its collision parts stand for it.
        frame->characterCollisionOff = true;
        frame->kinematic = true;
    }
    // Looked up on the character the control holds at this moment; without a character the marker
    // is null, and then no window ever opens through trackAttackPoint.
    findAttackMarker();
}

// ---- the combat target ----

bool IceDragonControl::isTargetable()
{
    const IceDragonControl* dragon = current;
    // Hits are refused during the recoil, for a short time after it and during the whole wing
    // blast. The answer is about the current dragon, and without one it is false.
    return dragon && dragon->hitInvulnerableTime <= 0.0f && dragon->state != kStateHit &&
           dragon->state != kStateWingBlast;
}

bool IceDragonControl::belongsTo(fw::GameObjectBase*)
{
    return false;
}

bool IceDragonControl::isHeldBy(fw::GameObjectBase*)
{
    return false;
}

bool IceDragonControl::isBossPart()
{
    return current != nullptr;
}

void IceDragonControl::onHitApplied(HitRecord*) {}

bool IceDragonControl::tryBlock(HitRecord*)
{
    return false;
}

void IceDragonControl::onDeath(HitRecord*) {}

bool IceDragonControl::interceptHit(HitRecord*)
{
    return false;
}

bool IceDragonControl::isDead()
{
    return current && current->health <= 0.0f;
}

// ---- battle progress ----

f32 IceDragonControl::headHitDamage(const HitRecord& hit) const
{
    // The third phase's low value comes before the test for neutral, so it holds in every state. A
    // heavy hit there does 0.325 * 1.25 = 0.406, and after four defeats 0.609. An attack with both
    // flags gets just the heavy factor.
    f32 damage = phase == 2 ? kPhase2HeadHit : state == kStateNeutral ? kNeutralHeadHit : kAttackingHeadHit;
    if (hit.attack && hit.attack->hasHitType(kHeavyHitFlag))
        damage *= kHeavyHitScale;
    else if (hit.attack && hit.attack->hasHitType(kSpecialHitFlag))
        damage *= kSpecialHitScale;
    return damage * kHeadHitScale[difficultyIndex()];
}

bool IceDragonControl::onHit(HitRecord* record)
{
    IceDragonControl* dragon = current;
    if (!dragon || !record)
        return false;
    // Must come before hitReaction: the damage depends on the phase and state the hit found, and
    // the reaction reads the health left after it.
    dragon->health -= dragon->headHitDamage(*record);

    fw::GameObjectBase* attackerOwner = record->attacker ? record->attacker->getOwner() : nullptr;
    const Combat* fighter = Combat::of(attackerOwner);
    if (fighter && fighter->controlMode() == kControlModePlayer && record->attack &&
        (record->attack->hasHitType(kHeavyHitFlag) || record->attack->hasHitType(kRumbleHitFlag)))
        combatHost::rumble(0, kHeadHitRumble);

    ++dragon->headHits;
    callLevelVariableChange(kHeadHitsVariable, f32(dragon->headHits));
    dragon->hitReaction();
    if (record->attacker)
        playHitEffects(record, dragon, record->attacker, record->attacker->track.markerPos);
    return false;
}

void IceDragonControl::runLevelScriptOnce(s32 index)
{
    if (scriptLinesPlayed[index])
        return;
    // Marked before the script runs, so a script that leads back here does not start a second
    // time. The index must be 0, 1 or 2.
    scriptLinesPlayed[index] = true;
    combatHost::runLevelScript(kLevelScripts[index]);
}

void IceDragonControl::hitReaction()
{
    if (!ownerObject())
        return;
    // Kept to tell at the end whether this hit moved the battle to another stage.
    const s32 old = battleProgress;
    hitInvulnerableTime = kHitInvulnerableTime;
    phase = computePhase();
    const f32 f = healthFraction();

    bool advances = false;
    s32 anim = kAnimRecoilLight;
    switch (battleProgress) {
    case 0:
        // The limits match those of computePhase, so at exactly 80 % health the stage moves on and
        // the phase becomes 1 with the same hit. A call advances one stage at most: a drop from 90
        // % to 20 % goes to stage 1, and the next hit to stage 2.
        advances = f <= 0.8f;
        anim = kAnimRecoilHeavy;
        break;
    case 1:
        advances = f <= 0.3f;
        anim = kAnimRecoilHeavy;
        break;
    case 2:
        advances = health <= 0.0f;
        anim = kAnimDefeatRoar;
        break;
    default:
        // The final stage: the defeat roar again, the stage stays.
        advances = health <= 0.0f;
        anim = kAnimDefeatRoar;
        break;
    }
    if (advances) {
        if (battleProgress < 3) {
            const bool fromStageOne = battleProgress == 1;
            ++battleProgress;
            ++advanceCount;
            callLevelVariableChange(kProgressVariable, f32(battleProgress));
            if (fromStageOne)
                runLevelScriptOnce(0);
        }
        wingBlastAfterHit = true;
    } else {
        // A hit that changes no stage falls back to the light recoil, whatever the switch chose.
        anim = kAnimRecoilLight;
        wingBlastAfterHit = false;
    }

    // An attack is not broken off by an ordinary hit: the health goes down but the recoil is left
    // out. The enter action stays off, because for this state it is hitReaction itself.
    if (health <= 0.0f || state == kStateNeutral || battleProgress != old) {
        setState(kStateHit, false);
        playOwnerAnim(anim, false, kHitBlend, animSpeedScale());
    }
    if (phase == 1)
        runLevelScriptOnce(1);
}

s32 IceDragonControl::computePhase() const
{
    const f32 f = healthFraction();
    if (f > 0.8f)
        return 0;
    if (f > 0.3f)
        return 1;
    if (f > 0.0f)
        return 2;
    return 3;
}

f32 IceDragonControl::healthFraction() const
{
    // Missing data or hit points count as no health, which also makes computePhase answer 3.
    if (!characterData || characterData->hp <= 0)
        return 0.0f;
    return std::clamp(health / f32(characterData->hp), 0.0f, 1.0f);
}

void IceDragonControl::kill()
{
    health = 0.0f;
    // Goes through the normal reaction, so the battle stage moves by one at most.
    hitReaction();
}

// ---- activation and the script interface ----

void IceDragonControl::activate(IceDragonControl* dragon)
{
    if (!dragon)
        return;
    // A second call for a battle already begun just lets it run on; health, stage and script lines
    // are kept.
    if (dragon->battleStarted) {
        dragonBattleActive = true;
        return;
    }
    Cameraman* cameraman = combatHost::cameraman();
    // Nothing has been changed yet at this point, so a later call can still start the battle in
    // full.
    if (!cameraman)
        return;
    cameraman->killById(kCameraBehaviorToStop);
    cameraman->startById(kBossCameraBehavior);
    cameraman->setTarget(battlePlayer());

    ZUvoCritter* body = dragon->character;
    if (BodyInstance* instance = body ? body->primaryInstance() : nullptr) {
        const f32 scale = body->species ? body->species->scale : 1.0f;
        // The parts are placed and later drawn just when the tagging succeeded; partsTagged
        // remembers it for update.
        if (tagCollisionParts(*instance, kCollisionPartNames, kCollisionPartCount, kCollisionPartProperty)) {
            placeCollisionParts(*instance, scale);
            dragon->partsTagged = true;
        }
    }

    dragon->characterData = CharacterData::find(kCharacterKey, 0);
    if (!dragon->characterData)
        logPrintf("IceDragonControl: no \"icedragon\" character data; the battle starts without health\n");
    CombatAttackData::loadList(kCharacterKey, dragon->characterData ? dragon->characterData->texgroup : 0);
    CombatAttackProperties::loadList(kCharacterKey);

    const bool hasHealth = dragon->characterData && dragon->characterData->hp > 0;
    dragon->health = hasHealth ? f32(dragon->characterData->hp) : 0.0f;
    if (dragon->characterData && dragon->characterData->hp <= 0)
        logPrintf("IceDragonControl: \"icedragon\" has \"hp\" %d; the battle starts without health\n",
                  dragon->characterData->hp);
    // Needs the character data and the health set above; with full health it gives 0.
    dragon->phase = dragon->computePhase();
    dragon->countDefeatPending = true;
    dragon->battleStarted = true;

    const ResourceTag textureTag = makeResourceTag("surf");
    for (int i = 0; i < 3; ++i)
        dragon->meterTextures[i] = static_cast<gfx::TextureRecord*>(ResourceManager::find(kMeterTextures[i], textureTag));

    dragon->battleProgress = 0;
    dragon->headHits = 0;
    callLevelVariableChange(kProgressVariable, 0.0f);
    callLevelVariableChange(kHeadHitsVariable, 0.0f);

    dragon->hitInvulnerableTime = 0.0f;
    dragon->CombatTarget::attach(dragon->ownerObject(), kCharacterKey, kDragonTeam);
    for (bool& played : dragon->scriptLinesPlayed)
        played = false;
    // Raised last, so update finds a battle that is fully set up.
    dragonBattleActive = true;
}

void IceDragonControl::lookSee()
{
    if (!ownerObject())
        return;
    playOwnerAnim(kAnimSeesGnome, false, kLookBlend, 1.0f);
    // This state has neither an enter action nor a step, so stepState returns to neutral when the
    // animation started above is over.
    setState(kStateLookAround, true);
}

void IceDragonControl::turnToPoint(const Vec3& point)
{
    if (!ownerObject() || !character)
        return;
    const Vec3 position = character->getPosition();
    const Vec3 d = point - position;
    // A point at the dragon's own place gives no direction: it keeps the way it faces.
    if (vec3LengthSq(d) <= 0.0f || !vec3IsFinite(d))
        return;
    const Quat q = ActorFlyerControl::lookAlong(d);
    // The body turns at once; its frame is placed the same way, as a warp places it.
    character->setPositionOrientation(position, q);
    character->warpTo(position, q, character->getCurrentCell());
}

void registerIceDragonControlType()
{
    // The name is the key the factory finds the dragon's control by, so it has to match the data
    // that asks for it.
    registerControlFactory("IceDragonControl", IceDragonControl::create);
}
