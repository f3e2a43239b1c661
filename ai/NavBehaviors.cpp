/*
 * Moves characters by stacking behaviours on the owner, where an upper one starts and replaces a
 * lower one and the lowest steers the CombatControl. A follower (45) reads its goal afresh on each
 * update and passes it down as a point and a speed, either straight to a 47 or, over the mesh, to
 * a 46 that turns the planned path into one 47 after another. The layers share the owner's path:
 * 46 has it computed, 47 moves its cursor on, and 45 probes for walls towards the waypoint at that
 * cursor. A constructor that lacks its target or destination finishes the behaviour at once.
 */
#include "ai/NavBehaviors.h"

#include "ai/navigation/NavMesh.h"
#include "ai/navigation/NavMeshDraw.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "core/DebugOption.h"
#include "core/Quat.h"
#include "core/String.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/NavBehaviorHost.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/PointParams.h"
#include "physics/PhysicsWorld.h"
#include "physics/TimingSamples.h"
#include "scene/LevelGraphLookup.h"
#include "scene/nodes/TransformNode.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The records are function-local statics, built on the first call. Taking their addresses here
// builds all four during static initialisation instead of when a behaviour is first asked for its
// class.
[[maybe_unused]] const fw::RTTI* const registered[] = {
    &navToTarget::classRecord(),
    &navToTargetNavMesh::classRecord(),
    &navToPointBrolk3::classRecord(),
    &MoveToPointAvoidCharacters::classRecord(),
};

constexpr s32 kInterfaceControl = 2;
constexpr f32 kTargetReachedSq = 0.01f;      // 45: 0.1 in x and y
constexpr f32 kDestinationReachedSq = 0.25f; // 46: 0.5 in 3D
constexpr f32 kProbeRadii = 1.5f;
constexpr u32 kProbeFilter = 0x2010;
constexpr f32 kBlockingReachSq = 25.0f;
constexpr f32 kBlockingLateral = 0.65f;
constexpr f32 kBlockingRadiusSum = 1.2f;
constexpr f32 kFacingReach = 1000.0f;
constexpr const char* kShowPathsOption = "_AI_/show navigation mesh";

Vec3 positionOf(const fw::GameObjectBase& object)
{
    Vec3 at{};
    object.getPosition(at);
    return at;
}

// The local +Y axis of the object's rotation.
Vec3 forwardOf(const fw::GameObjectBase& object)
{
    Vec3 forward{};
    quatRotateVector(forward, object.getOrientation(), Vec3{0.0f, 1.0f, 0.0f});
    return forward;
}

// The collision radius of the object's body, scaled; 0 without a body.
f32 bodyRadiusOf(const fw::GameObjectBase& object)
{
    const ZUvoCritter* body = object.getCritter();
    return body ? body->AnimatedThing::getRadius() : 0.0f;
}

f32 distanceSqXY(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The control is free to take a steering request.
bool isFree(const CombatControl* control)
{
    return control && control->canAttack() && control->canMove();
}

// Unlike isFree this does not ask canAttack, so a character that may move but not attack is still
// stopped.
void holdStill(CombatControl* control)
{
    if (control && control->canMove())
        control->setMoveSpeed(0.0f, false);
}

// A command for one straight step or plan towards the point, at the speed.
void addPointAndSpeed(BehaviorCommand& command, const Vec3& point, f32 speed)
{
    const f32 values[3] = {point.x, point.y, point.z};
    // The order is a contract: the constructors of 46 and 47 read the point first and the speed
    // second.
    command.addVector(values);
    command.addFloat(speed);
}

NavGoalSource* readTarget(BehaviorCommand& command)
{
    HandleTarget* object = nullptr;
    // An unreadable value gives null, which the constructors of both followers answer by
    // finishing.
    if (!command.readObject(object))
        return nullptr;
    // Behaviour 45's object value is always the mover it follows.
    return static_cast<NavGoalSource*>(object);
}

} // namespace

namespace navBehaviors {

namespace {

// One instantiation per class gives the host function pointers of a single signature, whichever
// class is built.
template <typename T> BehaviorBase* make(BehaviorCommand& command, ComplexObject& owner)
{
    return new T(command, &owner);
}

} // namespace

// Both versions of 45 are handed over; which of them to build is not decided here.
void install()
{
    navBehaviorHost::Makers makers;
    makers.navToTarget = make<navToTarget>;
    makers.navToTargetNavMesh = make<navToTargetNavMesh>;
    makers.navToPoint = make<navToPointBrolk3>;
    makers.moveToPoint = make<MoveToPointAvoidCharacters>;
    navBehaviorHost::setMakers(makers);
}

} // namespace navBehaviors

// ---- 45 without a mesh ----

navToTarget::navToTarget(BehaviorCommand& command, GameObject* owner) : GameObjectBehavior(command, owner)
{
    target.set(readTarget(command));
    speed = readPositionalSpeed(command);
    // Nothing to follow: there is no goal point to reach.
    if (!target.target())
        finish();
}

const fw::RTTI& navToTarget::classRecord()
{
    static const fw::RTTI record("navToTarget", "GameObjectBehavior");
    return record;
}

void navToTarget::update(f32)
{
    GameObject* owner = gameObject.target();
    CombatControl* ctrl = combat::combatControlOf(owner);
    const NavGoalSource* source = target.target();
    const Vec3 position = positionOf(*owner);
    // The null test comes first because goal() is called through the pointer. Height is ignored:
    // an offset of 0.06 in x and 0.07 in y gives 0.0036 + 0.0049 = 0.0085, under 0.01, and counts
    // as arrived whatever the difference in z.
    if (!source || distanceSqXY(position, source->goal()) < kTargetReachedSq) {
        // The walk is ended before the speed is zeroed, since a 47 left running could set its own
        // speed again on its next update.
        owner->killById(MoveToPointAvoidCharacters::kBehaviorId);
        holdStill(ctrl);
        finish();
        return;
    }
    // Ending the old step first keeps the 47s from piling up. The new one takes its initial
    // direction from where the owner stands now.
    if (owner->contains(MoveToPointAvoidCharacters::kBehaviorId))
        owner->killById(MoveToPointAvoidCharacters::kBehaviorId);
    BehaviorCommand step(MoveToPointAvoidCharacters::kBehaviorId, &flag, 1);
    addPointAndSpeed(step, source->goal(), speed);
    owner->startBehavior(step);
}

// ---- 45 over the mesh ----

navToTargetNavMesh::navToTargetNavMesh(BehaviorCommand& command, GameObject* owner)
    : GameObjectBehavior(command, owner)
{
    target.set(readTarget(command));
    speed = readPositionalSpeed(command);
    if (!target.target())
        finish();
}

const fw::RTTI& navToTargetNavMesh::classRecord()
{
    static const fw::RTTI record("navToTargetNavMesh", "GameObjectBehavior");
    return record;
}

// A running 46 is left alone while the timer has time left and the goal lies ahead; otherwise it
// is ended and the new plan waits for the owner's turn. The timer restrains only a running 46:
// when there is none, the next turn plans whatever the timer says.
void navToTargetNavMesh::update(f32 dt)
{
    GameObject* owner = gameObject.target();
    CombatControl* ctrl = combat::combatControlOf(owner);
    const NavGoalSource* source = target.target();
    const Vec3 position = positionOf(*owner);
    if (!source || distanceSqXY(position, source->goal()) < kTargetReachedSq) {
        owner->killAllById(navToPointBrolk3::kBehaviorId);
        holdStill(ctrl);
        finish();
        return;
    }
    const Vec3 goal = source->goal();
    if (const DebugOption* option = findDebugOption(kShowPathsOption); option && option->value != 0)
        queuePathForDisplay(position, goal);

    replanTimer -= dt;
    if (owner->contains(navToPointBrolk3::kBehaviorId)) {
        // Only the sign matters. With the owner facing (0, 1, 0), a goal offset of (3, 1, 0) gives
        // 1 and is ahead, while (3, 0, 0) gives 0 and calls for a new plan.
        const bool ahead = vec3Dot(goal - position, forwardOf(*owner)) > 0.0f;
        if (replanTimer > 0.0f && ahead) {
            // A wall close ahead ends the follower itself and not just its walk, so following the
            // target again takes a new 45.
            if (wayAheadBlocked(position)) {
                owner->killAllById(navToPointBrolk3::kBehaviorId);
                holdStill(ctrl);
                finish();
            }
            return;
        }
        // This happens before the turn is known, so the owner can be without a 46 for some frames
        // until its turn comes.
        owner->killAllById(navToPointBrolk3::kBehaviorId);
    }
    // Path searches are spread over frames: only the fighting character whose turn it is plans.
    const Combat* character = Combat::of(owner);
    if (character && character->hasTurn())
        plan(goal);
}

// Without a path or a physics world there is nothing to test, and the way counts as open.
bool navToTargetNavMesh::wayAheadBlocked(const Vec3& position) const
{
    const GameObject* owner = gameObject.target();
    const PhysicsWorld* world = currentPhysicsWorld();
    if (!owner->path || !world)
        return false;
    const Vec3 waypoint = owner->path->portalPoint(NavMesh::instance(), owner->path->cursor);
    Vec3 probe = waypoint - position;
    const f32 lengthSq = vec3LengthSq(probe);
    // The probe gets the same length however far the waypoint is: with a body radius of 0.4 and a
    // waypoint 5 away the factor is 0.6 / 5 = 0.12 and the ray is 0.6 long. A waypoint at the
    // owner's own position keeps its zero probe, which avoids a division by zero.
    if (lengthSq != 0.0f)
        probe = probe * (bodyRadiusOf(*owner) * kProbeRadii / std::sqrt(lengthSq));
    RayHit hit{};
    return world->castRay(position, position + probe, kProbeFilter, nullptr, hit);
}

void navToTargetNavMesh::queuePathForDisplay(const Vec3& position, const Vec3& goal) const
{
    const NavPath* path = gameObject.target()->path.get();
    if (!path)
        return;
    const NavMesh& mesh = NavMesh::instance();
    Vec3 from = position;
    // A cursor below 0 starts at the first point. With three points and the cursor at 1, the lines
    // run from the position to point 1, from there to point 2, and from point 2 to the goal.
    for (s32 i = std::max<s32>(path->cursor, 0); i < path->count(); ++i) {
        const Vec3 to = path->portalPoint(mesh, i);
        queueNavPathLine(from, to);
        from = to;
    }
    queueNavPathLine(from, goal);
}

void navToTargetNavMesh::plan(const Vec3& goal)
{
    // The time covers the path search behaviour 46 makes as it is created.
    const f64 start = timingClockSeconds();
    // No cancel mark is passed, unlike for the 47 steps, which is why update has to end the 46 by
    // its id.
    BehaviorCommand walk(navToPointBrolk3::kBehaviorId, nullptr, 1);
    addPointAndSpeed(walk, goal, speed);
    gameObject.target()->startBehavior(walk);
    // Set whether or not the new 46 found a path.
    replanTimer = kReplanSeconds;
    addTimingSample(f32(timingClockSeconds() - start), kNavmeshSample);
}

// ---- 46 ----

navToPointBrolk3::navToPointBrolk3(BehaviorCommand& command, GameObject* owner)
    : GameObjectBehavior(command, owner)
{
    const bool hasDestination = readPoint(command, destination) == PointRead::kRead;
    speed = readPositionalSpeed(command);
    // The owner test must stay ahead of positionOf, which dereferences the owner.
    if (!hasDestination || !owner || reached(positionOf(*owner))) {
        finish();
        return;
    }
    // No path is kept in this behaviour: update asks the owner for its waypoints, and the
    // follower's wall probe reads the path there too.
    if (!owner->computePath(nullptr, destination))
        finish();
}

const fw::RTTI& navToPointBrolk3::classRecord()
{
    static const fw::RTTI record("navToPointBrolk3", "GameObjectBehavior");
    return record;
}

bool navToPointBrolk3::reached(const Vec3& position) const
{
    // Height counts here, unlike in behaviour 45: an offset of (0.3, 0.3, 0.2) gives 0.22 and is
    // reached, while (0.3, 0.3, 0.3) gives 0.27 and is not.
    return vec3LengthSq(position - destination) < kDestinationReachedSq;
}

void navToPointBrolk3::update(f32)
{
    GameObject* owner = gameObject.target();
    if (reached(positionOf(*owner))) {
        finish(); // a step still running goes on to its point, where it stops the character
        return;
    }
    NavWaypoint waypoint;
    if (!owner->nextWaypoint(waypoint)) {
        // With the destination in sight the path has run out: the last step walks the rest.
        if (!step.target())
            finish();
        return;
    }
    if (BehaviorBase* earlier = step.target())
        owner->remove(earlier);
    // Beside this behaviour rather than above it, so that it goes on choosing the waypoint every
    // frame; the shared cancel mark ends the step with it.
    BehaviorCommand walk(MoveToPointAvoidCharacters::kBehaviorId, &flag, 1);
    addPointAndSpeed(walk, waypoint.point, speed);
    // Held weakly, so the reference empties once the 47 is gone; the test for a last step above
    // relies on that.
    step.set(owner->startBehavior(walk).target());
}

// ---- 47 ----

MoveToPointAvoidCharacters::MoveToPointAvoidCharacters(BehaviorCommand& command, GameObject* owner)
    : GameObjectBehavior(command, owner)
{
    void* answer = nullptr;
    if (!owner || !owner->queryInterface(kInterfaceControl, answer)) {
        finish();
        return;
    }
    const bool hasDestination = readPoint(command, destination) == PointRead::kRead;
    speed = readPositionalSpeed(command);
    auto* control = static_cast<ZUvoCritterControl*>(answer);
    if (!control || !owner->getCritter() || !hasDestination) {
        finish();
        return;
    }
    // The direction is given before the first update; the speed is left for update to set.
    control->moveToward(destination);
    initialDirection = destination - positionOf(*owner);
    initialDirection.z = 0.0f;
}

const fw::RTTI& MoveToPointAvoidCharacters::classRecord()
{
    static const fw::RTTI record("MoveToPointAvoidCharacters", "GameObjectBehavior");
    return record;
}

// The order of the tests matters: blocked is asked before passed, so while someone stands in the
// way the step neither ends nor moves the cursor on. A step still short of its point sends nothing
// while the control is not free, and stays alive to try again.
void MoveToPointAvoidCharacters::update(f32)
{
    GameObject* owner = gameObject.target();
    CombatControl* ctrl = combat::combatControlOf(owner);
    if (!ctrl || !owner->getCritter()) {
        finish();
        return;
    }
    const Vec3 position = positionOf(*owner);
    // The remaining way projected on the first direction, which turns negative once the point is
    // passed, however far to the side. For a walk from (0, 0) to (4, 0), the position (3, 1) gives
    // 1 * 4 = 4 and walks on, while (4.1, 1) gives -0.1 * 4 = -0.4 and has passed.
    const f32 along =
        (destination.x - position.x) * initialDirection.x + (destination.y - position.y) * initialDirection.y;
    const bool free = isFree(ctrl);
    if (isBlocked()) {
        if (free) {
            ctrl->moveToward(destination);
            ctrl->setMoveSpeed(0.0f, false);
        }
        return;
    }
    // A point straight above or below the start has no direction to pass: it counts as passed.
    const bool noDirection = initialDirection.x == 0.0f && initialDirection.y == 0.0f;
    if (along < 0.0f || noDirection) {
        // This is what takes a path walk to its next waypoint. The owner may have no path when the
        // step was started without a mesh, hence the test.
        if (owner->path)
            ++owner->path->cursor;
        if (free) {
            // The passed destination now lies behind and would turn the character round; a point
            // far along its present heading keeps it facing the same way.
            ctrl->moveToward(position + forwardOf(*owner) * kFacingReach);
            ctrl->setMoveSpeed(0.0f, false);
        }
        finish();
        return;
    }
    if (free) {
        ctrl->moveToward(destination);
        ctrl->setMoveSpeed(speed, false);
    }
}

bool MoveToPointAvoidCharacters::isBlocked() const
{
    const GameObject* owner = gameObject.target();
    GameObjectManager& manager = GameObjectManager::instance();
    GameObjectManager::ObjectList characters;
    if (!owner || !manager.copyGroup(kCharacterGroup, characters))
        return false;
    const Vec3 position = positionOf(*owner);
    const Vec3 toDestination = destination - position;
    const f32 destinationSq = vec3LengthSq(toDestination);
    const f32 own = bodyRadiusOf(*owner);
    const fw::GameObjectBase* player = manager.player.target();
    for (const fw::GameObjectBase* other : characters) {
        // The player does not count as an obstacle, so a walk towards the player is not held up by
        // its own target.
        if (other == owner || other == player)
            continue;
        const Vec3 toOther = positionOf(*other) - position;
        const f32 otherSq = vec3LengthSq(toOther);
        if (!(otherSq < kBlockingReachSq && otherSq < destinationSq))
            continue;
        // A character beside or behind gives 0 or less. One at the owner's exact position gives 0
        // as well and drops out here, so otherSq is not 0 in the division below; destinationSq is
        // larger still.
        const f32 ahead = vec3Dot(toOther, toDestination);
        if (!(ahead > 0.0f))
            continue;
        const ZUvoCritter* body = other->getCritter();
        const f32 radii = (body ? body->getRadius() : 0.0f) + own;
        // Squared distance from the line to the destination, as the squared length times the
        // squared sine. For another at (0.3, 1, 0) and a destination at (0, 4, 0), otherSq is
        // 1.09, destinationSq 16 and ahead 4, which gives 1.09 * (1 - 16 / 17.44) = 0.09, or 0.3
        // squared. With radii summing to 1 the limit is 0.4225, so this one is close to the line,
        // and its 1.09 is also under 1.2, so it blocks.
        const f32 lateralSq = otherSq * (1.0f - ahead * ahead / (otherSq * destinationSq));
        const f32 lateralLimit = kBlockingLateral * radii;
        if (!(lateralSq < lateralLimit * lateralLimit))
            continue;
        // Against the plain sum of the radii, not its square.
        if (!(otherSq < kBlockingRadiusSum * radii))
            continue;
        return true;
    }
    return false;
}
