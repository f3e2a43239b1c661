// The fighter's per-frame work between its control and its body: a flier holds its height above
// the ground and swoops at its target during a swoop attack, a runner raises foot dust, a script
// can lay the fighter down in a timed ragdoll, and the movement step keeps the last position and
// the body's physics warm-up.
#include "body/AnimNameTable.h"
#include "body/Critter.h"
#include "body/Ragdoll.h"
#include "combat/CharacterCustomStates.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatTargeting.h"
#include "combat/CombatWorld.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cstring>

namespace {

// The swoop's attack properties: the delay, the time it ends, the largest horizontal speed.
constexpr s32 kSwoopProperties = 38;
constexpr f32 kClimbBackTime = 1.0f;
// Below this distance there is no usable direction, and the division by distance in swoopToward is
// skipped.
constexpr f32 kMinSwoopDistance = 1.0e-5f;

// Height control: the ground is looked for this far below; the climb or sink speed is limited.
constexpr f32 kGroundRayLength = 6.0f;
constexpr u32 kGroundFilter = 0x2010;
// With a frame of 0.05, a height gap of 0.5 would need speed 10 and is cut to 5, so the flier
// closes it over several frames.
constexpr f32 kMaxVerticalSpeed = 5.0f;
constexpr f32 kHeldFallSpeed = 1.0f; // what a held flier sinks by while it is not driven
constexpr s32 kAttackGate = 60;

// Foot dust. The standard animations that count as moving: "bp_walk", "bp_run", "push_run".
constexpr s32 kMovingAnims[] = {22, 23, 65};
constexpr f32 kRunningSpeedFraction = 0.55f;
constexpr f32 kLongRunTime = 0.5f;
constexpr s32 kSurfaceWater = 5;
constexpr s32 kSurfaceDefault = 1;
constexpr f32 kDustFadeTime = 0.25f;
constexpr const char* kDustWater = "fx/fx_footdust_water";
constexpr const char* kDustDirt = "fx/fx_footdust_dirt";
// An attack with hit types 4 and 16 moves the feet while its type-4 run animation plays.
constexpr s32 kRunAttackType = 4;
constexpr s32 kRunAttackFlag = 16;

constexpr s32 kPhysicsWarmupFrames = 10;
constexpr const char* kRagdollSpecies = "sleeping_maiden";

PhysicsFrame* frameOf(const Critter* body)
{
    return body ? body->getPhysicsFrame() : nullptr;
}

// The body's origin height of the player when the player stands on something.
bool supportedPlayerHeight(f32& height)
{
    // The height is written only on success. A missing player, body or physics frame counts as
    // unsupported, as does a player in the air.
    fw::GameObjectBase* player = combatGlobals().player.target();
    auto* object = dynamic_cast<GameObject*>(player);
    ZUvoCritter* critter = object ? object->getCritter() : nullptr;
    const PhysicsFrame* frame = critter ? critter->getPhysicsFrame() : nullptr;
    if (!frame || !frame->onGround)
        return false;
    height = combat::positionOf(player).z;
    return true;
}

} // namespace

// Arms phase 1 with the delay from values[0]; swoopStep does the rest. A null attack means the one
// in progress. Without a swoop record nothing changes, so a swoop already running goes on.
void Combat::startSwoop(const CombatAttackData* attack)
{
    const CombatAttackData* current = attack ? attack : AttackerObject::attack;
    if (!current)
        return;
    const CombatAttackProperties* properties = findAttackProperties(*current, kSwoopProperties);
    const ValuesPayload* values = properties ? properties->as<ValuesPayload>() : nullptr;
    if (!values)
        return;
    swoopProperties = properties;
    swoopTimer = values->values[0];
    swoopPhase = 1;
    swoopMaxSpeed = values->values[2];
}

void Combat::flightStep(f32 frameTime)
{
    if (!flies_)
        return;
    const CombatControl* c = control();
    const bool canMove = c && c->canMove();
    const bool attacking = c && c->isAttacking();
    bool swooped = false;
    if (canMove || attacking)
        swooped = swoopStep(frameTime, attacking);
    // Height comes after the swoop because swoopStep changes flightHeight and may request a move,
    // and both are read here in the same frame.
    holdFlightHeight(frameTime, canMove, attacking, swooped);
}

// Runs the swoop's phases: 1 waits out the delay, 2 dives while the attack lasts, 3 climbs back,
// and 0 is idle. The result is true only when the dive moved the body horizontally this frame.
bool Combat::swoopStep(f32 frameTime, bool attacking)
{
    const ValuesPayload* values = swoopProperties ? swoopProperties->as<ValuesPayload>() : nullptr;
    switch (swoopPhase) {
    case 1:
        swoopTimer -= frameTime;
        if (swoopTimer <= 0.0f) {
            // values[1] counts from the start of the attack, so the delay is taken off: a delay of
            // 0.5 and an end of 1.25 leave 0.75 for the dive. Without a record the swoop ends.
            swoopPhase = values ? 2 : 0;
            if (values)
                swoopTimer = values->values[1] - values->values[0];
        }
        return false;
    case 2:
        swoopTimer -= frameTime;
        // The end of the attack, not the timer, starts the climb. If the time runs out first, the
        // phase stays 2 without moving until the attack is over.
        if (!attacking) {
            swoopPhase = 3;
            swoopTimer = kClimbBackTime;
            return false;
        }
        // The time left must be positive, since swoopToward divides by it.
        return swoopTimer > 0.0f && swoopToward(swoopTarget(), frameTime);
    case 3: {
        swoopTimer -= frameTime;
        if (swoopTimer <= 0.0f)
            swoopPhase = 0;
        const Species* species = body() ? Species::of(body()->species) : nullptr;
        const f32 difference = (species ? species->flightHeight : 0.0f) - flightHeight;
        // The height still missing is shared over the time left: 2 units with 0.5 left and a frame
        // of 0.1 add 0.4. Once less than a frame remains, the whole rest is added, so the species'
        // height is reached exactly.
        const bool spread = swoopTimer >= frameTime && swoopTimer > 0.0f;
        flightHeight += spread ? difference / swoopTimer * frameTime : difference;
        return false;
    }
    default:
        return false;
    }
}

fw::GameObjectBase* Combat::swoopTarget()
{
    // A fighter not run by the player dives at its brain's target; the player's dives at the
    // auto-target ahead of its facing.
    if (controlMode_ != kControlModePlayer)
        return brain ? brain->target() : nullptr;
    Vec3 forward;
    quatAxisY(forward, ComplexObject::getOrientation());
    CombatTarget* target = findAutoTarget(forward, combatGlobals().tuning, *this, position(), 0.0f);
    return target ? target->getOwner() : nullptr;
}

bool Combat::swoopToward(fw::GameObjectBase* target, f32 frameTime)
{
    // Losing the target uses up the remaining dive time, so the dive does not resume if a target
    // appears later in this attack.
    if (!target) {
        swoopTimer = 0.0f;
        return false;
    }
    bool moved = false;
    Vec3 toTarget = combat::positionOf(target) - position();
    toTarget.z = 0.0f;
    const f32 distance = vec3Length(toTarget);
    PhysicsFrame* frame = frameOf(body());
    if (distance > kMinSwoopDistance && frame) {
        // The speed that would arrive just as the time ends, up to the record's limit: 4 units
        // with 0.5 left ask for 8, and a limit of 6 makes a frame of 0.1 move 0.6.
        const f32 speed = std::min(distance / swoopTimer, swoopMaxSpeed);
        frame->moveBy(toTarget * (speed * frameTime / distance), frame->getOrientation());
        moved = true;
    }
    // The height shrinks in step with the approach, even when no horizontal move was made: 3 units
    // with 0.5 left and a frame of 0.1 become 2.4.
    flightHeight += -flightHeight / swoopTimer * frameTime;
    return moved;
}

// swooped: the swoop moved the body this frame; its horizontal motion stays whatever the control
// allows, since the move-by request is the frame's velocity here.
void Combat::holdFlightHeight(f32 frameTime, bool canMove, bool attacking, bool swooped)
{
    // Sets the body's velocity for the frame so that it closes the gap to its wanted height.
    // Without a physics frame there is nothing to drive.
    PhysicsFrame* frame = frameOf(body());
    if (!frame)
        return;
    const CombatControl* c = control();
    // Hit stop holds the flier even if it could move; otherwise it is held only when it can
    // neither move, attack nor accept an attack.
    const bool held = combatGlobals().hitStopAttack != nullptr ||
                      !(canMove || attacking || (c && c->canAcceptAttack(kAttackGate)));
    if (held) {
        // Horizontal motion is dropped. A flier that may not move sinks at exactly 1; one held by
        // hit stop while free to move has 1 taken from its present vertical speed. Kinematic
        // frames are left alone.
        if (!frame->kinematic)
            frame->velocity = {0.0f, 0.0f, (canMove ? frame->velocity.z : 0.0f) - kHeldFallSpeed};
        return;
    }
    const Vec3 at = position();
    // Starting from its own height means that a ray that finds no ground gives a vertical speed of
    // zero.
    f32 target = at.z;
    RayHit hit;
    PhysicsWorld* world = currentPhysicsWorld();
    if (world && world->castRay(at, at - Vec3{0.0f, 0.0f, kGroundRayLength}, kGroundFilter, nullptr, hit)) {
        const f32 anchorZ = body()->species ? body()->species->anchorZ : 0.0f;
        const f32 ground = hit.point.z - anchorZ;
        f32 playerHeight = 0.0f;
        // A supported player at or above the ground sets the base height: with ground at 0, the
        // player at 2 and a flight height of 3, the target is 5. Ground higher than the player
        // wins instead.
        if (supportedPlayerHeight(playerHeight) && ground <= playerHeight)
            target = playerHeight + flightHeight;
        else
            target = ground + flightHeight;
    }
    // Without time passing no height can be reached: the flier does not climb or sink.
    const f32 vertical = frameTime > 0.0f
                             ? std::clamp((target - at.z) / frameTime, -kMaxVerticalSpeed, kMaxVerticalSpeed)
                             : 0.0f;
    const bool keepHorizontal = canMove || swooped;
    frame->velocity = {keepHorizontal ? frame->velocity.x : 0.0f, keepHorizontal ? frame->velocity.y : 0.0f,
                       vertical};
}

// Decides each frame whether the feet raise dust, and for which surface. The body must be moving
// by its animation, and dust starts only for the active player after a long enough run.
void Combat::footDustStep(f32 frameTime)
{
    Critter* b = body();
    if (!b)
        return;
    const s32 anim = b->currentAnimIndex[0];
    bool moving = std::find(std::begin(kMovingAnims), std::end(kMovingAnims), anim) != std::end(kMovingAnims);
    const CombatControl* c = control();
    bool ranLong = false;
    // Water counts as running at any speed. This reads the surface known before the update further
    // down, and any frame that meets neither condition restarts the run time.
    if ((c && c->speed > kRunningSpeedFraction) || b->groundSurface == kSurfaceWater) {
        runTime += frameTime;
        ranLong = runTime > kLongRunTime;
    } else {
        runTime = 0.0f;
    }
    const CombatAttackData* current = AttackerObject::attack;
    if (!moving && current && current->hasHitType(kRunAttackType) && current->hasHitType(kRunAttackFlag)) {
        const CombatAttackProperties* properties = findAttackProperties(*current, kRunAttackType);
        const TextPairPayload* names = properties ? properties->as<TextPairPayload>() : nullptr;
        if (names && !names->first.empty()) {
            const s32 runAnim = b->findAnimIndex(names->first.c_str());
            // Index 0 and below never count as a match, so a run animation that was not found
            // cannot make the feet move.
            moving = runAnim > 0 && runAnim == anim;
        }
    }
    if (!moving) {
        if (groundSurface != 0)
            setFootDust(0);
        return;
    }
    b->updateGroundSurface();
    const s32 surface = b->groundSurface != 0 ? b->groundSurface : kSurfaceDefault;
    if (isActivePlayer && ranLong) {
        // The fighter's own groundSurface records which surface the dust was last set for;
        // comparing it with the body's avoids restarting the effect every frame.
        if (surface != groundSurface)
            setFootDust(surface);
    } else if (groundSurface != 0) {
        setFootDust(0);
    }
}

void Combat::setFootDust(s32 surface)
{
    // At most two effects exist, the current one and the one fading out. While both live the
    // request is refused and groundSurface stays as it was, so footDustStep asks again on a later
    // frame.
    if (surface == groundSurface || (dustEffect.target() && previousDustEffect.target()))
        return;
    groundSurface = surface;
    if (fw::GameObjectBase* old = dustEffect.target()) {
        // The old effect is kept as the previous one while it fades, which is what the check above
        // relies on.
        previousDustEffect.set(old);
        dustEffect.reset();
        combatWorld::stopEffect(old, kDustFadeTime);
    }
    // Surface 0 only stops the dust. Of the rest, 1 to 4 raise dirt and 5 raises water.
    if (surface < 1 || surface > kSurfaceWater)
        return;
    const char* name = surface == kSurfaceWater ? kDustWater : kDustDirt;
    dustEffect.set(combatWorld::spawnFollowingEffect(name, ComplexObject::getCell(), position(),
                                                     ComplexObject::getOrientation(), gameObject(), 0.0f));
}

void Combat::lateUpdate(f32 frameTime)
{
    (void)frameTime;
    // The first ten calls switch the object's physics out of the world; after that this step
    // leaves it alone.
    if (physicsWarmupFrames < kPhysicsWarmupFrames) {
        ++physicsWarmupFrames;
        combatWorld::setObjectPhysicsInWorld(gameObject(), false, false);
    }
    lastPosition = position();
}

// Lays the fighter down by one of two routes: the named species goes through a custom combat
// state, any other body through its physics ragdoll, timed by ragdollStep.
void Combat::setRagdoll(f32 seconds)
{
    Critter* b = body();
    if (!b)
        return;
    if (b->species && std::strcmp(b->species->name, kRagdollSpecies) == 0) {
        CombatControl* c = control();
        if (!c)
            return;
        c->setState(CS_CUSTOMSTATE, false, 0);
        c->setState(CS_CUSTOMSTATE, false, 0);
        // The move is cleared before its function and parameter are filled in, so nothing from an
        // earlier custom state remains.
        c->customMove = CustomMove();
        c->customStateFn = customStateRagdoll;
        c->customMove.function = customStateRagdoll;
        // The state gets the address of the timer, not a copy, so it works on this fighter's own
        // field.
        c->customMove.param.pointer = &ragdollTimer_;
        // The negative value keeps ragdollStep out, as that returns at zero or below: 3 seconds
        // are stored as -3.
        ragdollTimer_ = -seconds;
        return;
    }
    Ragdoll* ragdoll = b->getPhysicsObject();
    // A ragdoll that is already active keeps its running time; a second request does not extend
    // it.
    if (ragdoll && ragdoll->currentState() != RAGDOLL_ACTIVE) {
        ragdoll->activate(nullptr);
        ragdollTimer_ = seconds;
    }
}

void Combat::ragdollStep(f32 frameTime)
{
    if (ragdollTimer_ <= 0.0f)
        return;
    ragdollTimer_ -= frameTime;
    if (ragdollTimer_ > 0.0f)
        return;
    Critter* b = body();
    Ragdoll* ragdoll = b ? b->getPhysicsObject() : nullptr;
    // The state is checked again because the ragdoll may have ended by other means before the time
    // ran out.
    if (ragdoll && ragdoll->currentState() == RAGDOLL_ACTIVE)
        ragdoll->deactivate(false);
}
