/*
 * Turns the stick and buttons of a frame into calls on the character's CombatControl. update turns
 * the stick into a world direction by the camera, ticks the control, then reads the buttons and
 * moves last, so each step sees the state the one before it left. Button handling goes through
 * request, which asks the control's own test before it acts; the mana and guard combination alone
 * calls the control directly. Button latches and backdashLatched keep one press from serving
 * twice.
 */
#include "combat/CombatTranslator.h"

#include "camera/CameraData.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterCustomStates.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatHost.h"
#include "combat/CombatMaths.h"
#include "combat/CombatOwner.h"
#include "combat/CombatTarget.h"
#include "combat/CombatWorld.h"
#include "core/DebugOption.h"
#include "core/Quat.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"

#include <cmath>

namespace {

// Made before main, so that the class registry knows the record from the start.
[[maybe_unused]] const fw::RTTI& registeredRecord = CombatTranslator::classRecord();

constexpr s32 kBipedControlInterface = 6;
constexpr s32 kCameraRequest = 8; // the top game state's active camera
constexpr s32 kCombatCharacterGroup = 12;
constexpr s32 kPlayerMode = 1;
constexpr s32 kComputerMode = 3;
constexpr int kSpinInputFlag = 12; // game-object flag: the character's attacks charge by spinning

constexpr f32 kMoveLength = 0.1f;      // the stick gives a direction from this length on
constexpr f32 kLockCone = 0.95f;       // |cos| of the cone (about 18 degrees) that keeps the lock
constexpr f32 kInteractRangeSq = 4.0f; // an enemy this close turns square back into an attack
constexpr f32 kSpeedyFactor = 2.0f;

constexpr s32 kPlainRequest = 60;
constexpr s32 kReleaseRequest = 32;
constexpr s32 kChargeRequest = 19;
constexpr s32 kChargeHoldRequest = 24;
constexpr s32 kManaComboRequest = 21;
constexpr s32 kManaKind = 36;
constexpr s32 kGuardMachine = 1;
constexpr s32 kJumpMove = 2;
constexpr int kGuardButton = CB_EXTRA;

using Request = CombatTranslator::Request;

// The plain presses in the order they are asked; the first that applies is the frame's.
struct PressRow {
    int button;
    bool onPress;
    bool onRelease;
    bool attacksOnly; // not while the square button interacts with a trigger
    Request request;
    bool thenJumpMove; // a jump move is asked for whatever the request answered
};
constexpr PressRow kPresses[] = {
    {CB_JUMP, true, false, false, Request::Jump, false},
    {CB_ATTACK, true, false, true, Request::BasicAttack, false},
    {CB_ATTACK, false, true, false, Request::ReleaseAttack, false},
    {CB_SPECIAL, true, true, false, Request::Special, true},
    {CB_STRONG, true, true, false, Request::Strong, false},
    {CB_MANA, true, true, false, Request::Mana, false},
};

struct ChargeRow {
    // A pointer to member lets the constant table name a record without holding an address;
    // readChargedHolds applies it to the shared button state.
    ButtonRecord CombatButtonState::*record;
    Request request;
};
constexpr ChargeRow kCharges[] = {
    {&CombatButtonState::special, Request::ChargedSpecial},
    {&CombatButtonState::strong, Request::ChargedStrong},
    {&CombatButtonState::mana, Request::ChargedMana},
};

// The owner's interface 6: its control, handed out as a biped control.
ZUvoBipedControl* bipedControlOf(zuvo::ZUvoGameObject* owner)
{
    void* out = nullptr;
    if (!owner || !owner->queryInterface(kBipedControlInterface, out))
        return nullptr;
    return static_cast<ZUvoBipedControl*>(out);
}

Vec2 unitOrSame(const Vec2& v)
{
    const f32 length = std::sqrt(v.x * v.x + v.y * v.y);
    return length != 0.0f ? Vec2{v.x / length, v.y / length} : v;
}

// Both buttons held, each for fewer than window ticks.
bool heldBriefly(int a, int b, s32 window)
{
    const u32 ids[] = {u32(a), u32(b)};
    // A negative window would turn into a huge unsigned count and let any hold pass, so it is
    // clamped to 0 first.
    return padButtonHeld(a) && padButtonHeld(b) &&
           combatButtonState().allPressedBefore(ids, 2, u32(window > 0 ? window : 0));
}

bool pressedOrReleased(const PressRow& row)
{
    return (row.onPress && hudButtonPressedOnce(row.button)) ||
           (row.onRelease && padButtonReleased(row.button));
}

} // namespace

const fw::RTTI& CombatTranslator::classRecord()
{
    // Built on the first call, so the reference initialised before main can ask for it safely
    // whatever the order of static initialisation.
    static const fw::RTTI record("CombatTranslator", "ZUvoBipedTranslator", 0);
    return record;
}

// outDistanceSquared is written only when an enemy is found, so test the answer before reading it.
// Enemies are living targets of group 12 whose owner is in the computer's control mode; of two
// equally near, the earlier in the group wins.
CombatTarget* findNearestEnemy(const Vec3& position, f32& outDistanceSquared)
{
    GameObjectManager::ObjectList group;
    if (!GameObjectManager::instance().copyGroup(kCombatCharacterGroup, group))
        return nullptr;
    CombatTarget* nearest = nullptr;
    for (fw::GameObjectBase* object : group) {
        CombatTarget* target = object && !object->pendingDelete ? combatTargetOf(object) : nullptr;
        const CombatControl* control = target && !target->isDead() ? target->getCombatControl() : nullptr;
        if (!control || !control->owner || control->owner->controlMode() != kComputerMode)
            continue;
        const Vec3 d = combat::positionOf(object) - position;
        const f32 squared = d.x * d.x + d.y * d.y + d.z * d.z;
        // The first hit is taken without looking at outDistanceSquared, whose incoming value
        // therefore does not matter.
        if (!nearest || squared < outDistanceSquared) {
            nearest = target;
            outDistanceSquared = squared;
        }
    }
    return nearest;
}

void CombatTranslator::update(f32 frameTime)
{
    zuvo::ZUvoGameObject* character = zuvoObject.target();
    CombatControl* control = combat::combatControlOf(character);
    // Without a control, its owner or the biped interface the whole frame is skipped, the
    // control's tick included.
    if (!control || !bipedControlOf(character))
        return;
    CombatButtonState& input = combatButtonState();
    const Vec2 stick{input.stick[0], input.stick[1]};
    const f32 len2 = stick.x * stick.x + stick.y * stick.y;
    CombatOwner* fighter = control->owner;
    if (!fighter)
        return;

    // From here on the time is the player's scaled one: the spin charge, the jump magnet and the
    // control's tick all run on it.
    frameTime *= timeScaleForPlayer(control);
    if (character->hasFlag(kSpinInputFlag))
        spinCharge(control->ownerAttacker(), frameTime);

    fw::GameObjectBase* camera = combatHost::topStateObject(kCameraRequest);
    if (camera)
        followCameraLock(stick, len2);
    Vec3 direction = moveDirection(camera, stick, len2);
    if (fighter->controlMode() == kPlayerMode && combatWorld::jumpMagnetHasCurrent())
        combatWorld::jumpMagnetSteer(direction, frameTime);
    // Stored before the tick, so whatever reads the shared input during it finds this frame's
    // direction, not the last one's.
    input.cameraMoveDirection[0] = direction.x;
    input.cameraMoveDirection[1] = direction.y;
    input.cameraMoveDirection[2] = direction.z;
    control->tick(&frameTime);

    // Comes after the tick: blocked input stops the player's steering, but the control's own time
    // goes on. The camera's lock flag is left as it is, so if it is still set, the stick is
    // captured afresh on a later frame.
    if (!combatHost::combatInputEnabled()) {
        stickLocked = false;
        control->markFacingReached();
        control->halt();
        fighter->setInputSuspended(true);
        return;
    }
    fighter->setInputSuspended(false);

    // A press that ends the transition is used up by it: the latch keeps the steps below from it.
    if (control->getEffectiveState() == CS_MOVETRANS &&
        (len2 > kRestSquared || hudButtonPressedOnce(CB_JUMP) || hudButtonPressedOnce(CB_ATTACK) ||
         hudButtonPressedOnce(CB_SPECIAL)))
        control->leaveMoveTrans();

    // Buttons come before movement, so an attack or guard started now already counts when move
    // asks canMove.
    readButtons(*control, direction);
    move(*control, len2, direction);
}

void CombatTranslator::followCameraLock(const Vec2& stick, f32 len2)
{
    CameraData& lock = cameraData();
    if (lock.lockCtrlStickCamFrame && !stickLocked) {
        // The direction held when the lock begins is the reference for the frames that follow. A
        // stick at rest is captured too, but the test below ends that lock at once.
        lockedStick = unitOrSame(stick);
        stickLocked = true;
    }
    if (!stickLocked)
        return;
    const Vec2 unit = unitOrSame(stick);
    // With (0, 1) captured, a stick near (0.2, 0.98) gives 0.98 and keeps the lock, while (0.5,
    // 0.87) gives 0.87 and ends it. Because of fabs, pulling straight back to (0, -1) keeps it as
    // well.
    if (len2 < kRestSquared || std::fabs(unit.x * lockedStick.x + unit.y * lockedStick.y) < kLockCone) {
        lock.lockCtrlStickCamFrame = 0;
        stickLocked = false;
    }
}

Vec3 CombatTranslator::moveDirection(fw::GameObjectBase* camera, const Vec2& stick, f32 len2) const
{
    if (std::sqrt(len2) < kMoveLength)
        return {0.0f, 0.0f, 0.0f};
    // The platformer camera turns the stick by its control frame, locked or not; any other camera
    // by its own orientation.
    Quat frame = kQuatIdentity;
    if (const ZUvoCam_3Platformer* platformer = ZUvoCam_3Platformer::of(camera))
        frame = platformer->controlFrameOrientation();
    else if (camera)
        frame = camera->getOrientation();
    else
        combatHost::topStateOrientation(frame);
    Vec3 y{};
    quatAxisY(y, frame);
    // Both angles are turns from +y, so adding them turns the stick by the camera's heading; only
    // x and y of the camera axis are used, so its tilt drops out. A camera facing +x gives -90
    // degrees and a stick pushed forward 0, and the result is (1, 0, 0). The length is always 1:
    // the stick's strength travels separately as speed.
    const f32 theta = std::atan2(-y.x, y.y) + std::atan2(-stick.x, stick.y);
    return {-std::sin(theta), std::cos(theta), 0.0f};
}

bool CombatTranslator::interactOnly() const
{
    if (!combatWorld::triggerPromptActive() && !combatHost::promptActive())
        return false;
    f32 distanceSq = 0.0f;
    // The range is squared, so an enemy up to and including 2 units away keeps square an attack.
    // distanceSq is read only once an enemy has been found.
    return !findNearestEnemy(combat::positionOf(zuvoObject.target()), distanceSq) ||
           distanceSq > kInteractRangeSq;
}

void CombatTranslator::readButtons(CombatControl& control, const Vec3& direction)
{
    const CombatTuning& tuning = combatGlobals().tuning;
    // Must come before the guard test, which would otherwise claim the held guard button. Both
    // buttons are latched after the combination, and the frame ends without reading charges.
    if (heldBriefly(CB_MANA, kGuardButton, tuning.attackStartCancelFrames) &&
        control.hasMovesOfKind(kManaKind)) {
        control.doSpecialInput(kManaKind, kManaComboRequest);
        padButtonSetLatch(CB_MANA);
        padButtonSetLatch(kGuardButton);
        return;
    }
    // The second half keeps the guard controls active after the button is let go, or when a new
    // guard is refused, for as long as the guard timer runs.
    if ((padButtonHeld(kGuardButton) && request(control, Request::Guard)) ||
        (control.getEffectiveState() == CS_GUARD && control.owner->guardTimer() > 0.0f)) {
        control.aimIfCanAttack(direction);
        control.setSpeciesHooks(kGuardMachine);
        const bool jumpPressed = hudButtonPressedOnce(CB_JUMP);
        readGuardButtons(control, jumpPressed, interactOnly());
        return;
    }
    const bool interacting = interactOnly();
    control.leaveGuard();
    // The latches are set only when the burst is granted; a refused one falls through to the plain
    // presses, so the jump or attack still gets its chance.
    if (heldBriefly(CB_ATTACK, CB_JUMP, tuning.attackRecCancelFrames) && request(control, Request::Burst)) {
        padButtonSetLatch(CB_ATTACK);
        padButtonSetLatch(CB_JUMP);
    } else {
        readPresses(control, interacting);
    }
    // Runs after a burst or a plain press too, but not in a guarding frame.
    readChargedHolds(control);
}

void CombatTranslator::readGuardButtons(CombatControl& control, bool jumpPressed, bool interacting)
{
    // With a trigger in reach the attack press is passed over, and the special and jump tests
    // still get their turn.
    if (hudButtonPressedOnce(CB_ATTACK) && !interacting) {
        request(control, Request::BasicAttack);
    } else if (hudButtonPressedOnce(CB_SPECIAL)) {
        request(control, Request::Special);
    } else if (jumpPressed) {
        // One try for each press: the latch is set even if the backdash is refused. A guarding
        // frame without these presses clears it.
        if (!backdashLatched)
            request(control, Request::Backdash);
        backdashLatched = true;
    } else {
        backdashLatched = false;
    }
}

void CombatTranslator::readPresses(CombatControl& control, bool interacting)
{
    for (const PressRow& row : kPresses) {
        // A row that does not apply lets later rows answer: while interacting, pressing square
        // asks for nothing, but releasing it still asks for the release attack.
        if (!pressedOrReleased(row) || (row.attacksOnly && interacting))
            continue;
        request(control, row.request);
        if (row.thenJumpMove)
            control.setSpeciesHooks(kJumpMove);
        // Ends the frame's presses even if the request was refused, so a jump that cannot start
        // still hides an attack pressed with it.
        return;
    }
}

void CombatTranslator::readChargedHolds(CombatControl& control)
{
    CombatButtonState& input = combatButtonState();
    // No early exit here: each button held long enough asks again every frame, and request decides
    // whether the control accepts.
    for (const ChargeRow& row : kCharges)
        if ((input.*row.record).heldTime >= kChargeHold)
            request(control, row.request);
}

void CombatTranslator::move(CombatControl& control, f32 len2, const Vec3& direction)
{
    const bool resting = len2 < kRestSquared;
    // The stick's length is the speed: half a push gives 0.5, or 1.0 with the debug option.
    f32 speed = resting ? 0.0f : std::sqrt(len2);
    if (!resting && debugOptionOn("1combat/speedy player"))
        speed *= kSpeedyFactor;
    const bool moved = tryMove(control, speed, resting ? Vec3{0.0f, 0.0f, 0.0f} : direction);
    // A fighter that cannot walk may still turn. At rest during an attack it faces its target;
    // otherwise it aims along the stick. Guard is left out because readButtons has already aimed
    // it.
    if (!moved && control.canAttack() && control.getEffectiveState() != CS_GUARD) {
        if (resting && control.getEffectiveState() == CS_ATTACK)
            control.faceAttackTarget(false);
        else
            control.aimIfCanAttack(direction);
    }
    // Outside the guard code on purpose of reach: a centred stick re-arms the backdash in any
    // state.
    if (resting)
        backdashLatched = false;
}

// True means the control was allowed to move, not that it did: a resting stick arrives as speed 0
// and still counts. speed is a local copy, so changes made through its address do not reach move.
bool CombatTranslator::tryMove(CombatControl& control, f32 speed, const Vec3& direction)
{
    if (!control.canMove())
        return false;
    const s32 state = control.getEffectiveState();
    // Custom states share one state number, so the state function tells the floating sleeper,
    // which is steered as in the air, from the others.
    const bool floating = state == CS_CUSTOMSTATE && control.customStateFn == customStateFloatAsleep;
    if (state == CS_AIR || floating)
        control.steerInAir(&speed, direction, true);
    else
        control.moveOnGround(&speed, direction, true);
    return true;
}

// True means the control's test passed and the action was called, not that the action succeeded.
// Jump, guard, backdash and burst each have a test of their own and leave from the first switch;
// the attacks share the one below it.
bool CombatTranslator::request(CombatControl& control, Request what)
{
    switch (what) {
    case Request::Jump:
        if (!control.canJump())
            return false;
        control.tryJump();
        return true;
    case Request::Guard:
        if (!control.canGuard())
            return false;
        control.enterGuard();
        return true;
    case Request::Backdash:
        if (!control.canBackdash())
            return false;
        control.enterBackdash();
        return true;
    case Request::Burst:
        if (!control.canBurst())
            return false;
        control.burstCancel(combatGlobals().tuning.attackRecCancelFrames);
        return true;
    default:
        break;
    }
    // Asked with the plain request number for release and charged attacks too, although those are
    // then started with numbers of their own.
    if (!control.canAcceptAttack(kPlainRequest))
        return false;
    switch (what) {
    case Request::BasicAttack:
        control.enterAttack(kPlainRequest);
        break;
    case Request::ReleaseAttack:
        control.enterAttack(kReleaseRequest);
        break;
    case Request::Special:
        control.processAttackInput(kPlainRequest);
        break;
    case Request::Strong:
        control.enterStrong(kPlainRequest);
        break;
    case Request::Mana:
        control.enterMana(kPlainRequest);
        break;
    case Request::ChargedSpecial:
        // Both charge requests go out in the same call, 19 before 24, with no second test between
        // them; the strong and mana cases follow the same pattern.
        control.processAttackInput(kChargeRequest);
        control.processAttackInput(kChargeHoldRequest);
        break;
    case Request::ChargedStrong:
        control.enterStrong(kChargeRequest);
        control.enterStrong(kChargeHoldRequest);
        break;
    case Request::ChargedMana:
        control.enterMana(kChargeRequest);
        control.enterMana(kChargeHoldRequest);
        break;
    default:
        break;
    }
    return true;
}
