#include "ai/AIMover.h"

#include "ai/AIBrain.h"
#include "ai/navigation/NavMesh.h"
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "core/Quat.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/PhysicsWorld.h"

#include <cmath>

namespace {

constexpr s32 kNavigateToTarget = 45;
constexpr f32 kFeetDrop = 0.3f;          // the wall probe runs this far below the centre
constexpr f32 kTargetArrivedSq = 0.01f;  // 0.1 in x and y
constexpr f32 kSlowSteer = 100.0f;       // walking toward the goal
constexpr f32 kTurnInPlace = 720.0f;     // turning toward the face point
constexpr u32 kWallProbeFilter = 0x2010; // bodies, no phantoms
constexpr f32 kWalkableNormalZ = 0.7f;   // a hit this flat is floor, not wall
constexpr f32 kProbeOvershoot = 0.3f;    // past the hit, into what lies behind the wall
constexpr int kMaxTracedTriangles = 3;
constexpr f32 kMaxStepHeight = 0.85f; // the goal's height difference that still allows direct steering
constexpr f32 kFacingDegrees = 5.0f;

f32 distanceSqXY(const Vec3& a, const Vec3& b)
{
    const f32 dx = a.x - b.x;
    const f32 dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The direction in x and y, of unit length; zero for a zero one.
Vec3 flatUnit(const Vec3& v)
{
    Vec3 flat = {v.x, v.y, 0.0f};
    vec3Normalize(flat);
    return flat;
}

// Whether the segment from -> to, walked over the mesh from the triangle (at most three triangles),
// ends inside a triangle that contains the point.
bool traceEndsAt(const NavTriangle* start, const Vec3& from, const Vec3& to)
{
    NavMesh& mesh = NavMesh::instance();
    const NavTriangle* triangle = start;
    int result = kExitLost;
    for (int traced = 0; traced < kMaxTracedTriangles; ++traced) {
        int edge = 0;
        result = mesh.findExitEdge(*triangle, from, to, edge, nullptr, false);
        if (result != kExitCrossed)
            break;
        const NavTriangle* next = mesh.neighbour(*triangle, edge);
        if (!next)
            break;
        triangle = next;
    }
    return result == kExitInside && mesh.containsPoint(*triangle, to);
}

} // namespace

AIMover::AIMover(AIBrain& brain, f32 speedFactor) : speedFactor(speedFactor), brain(&brain) {}

AIMover::~AIMover()
{
    if (active)
        stopNavigation();
}

void AIMover::update(f32 dt)
{
    if (!active)
        return;
    Combat& self = owner();
    // Without a target there is neither a goal nor a leash to measure against.
    Combat* target = brain->getTarget();
    if (!target)
        return;
    const AIStats& stats = self.aiStats;
    CombatControl* control = self.control();

    // The leash counts as broken only when both the target and this character are beyond it; a
    // leash of 0 is broken by any distance at all.
    const f32 leash = stats.doNotGoFurtherThan.get();
    const f32 leashSq = leash * leash;
    const Vec3 position = self.position();
    outsideLeash = vec3LengthSq(target->position() - self.homePoint) > leashSq &&
                   vec3LengthSq(position - self.homePoint) > leashSq;

    updateGoal();
    updateFacePoint();

    const Vec3 low = {position.x, position.y, position.z - kFeetDrop};
    const Vec3 ahead = low + flatUnit(goal_ - low);
    const f32 climb = goal_.z - low.z;

    checkArrival();
    checkFacing();

    if (arrived) {
        stopNavigation();
        if (!facing && control)
            control->steerTowardIfFree(facePoint_, kTurnInPlace);
        return;
    }

    if (!self.runsBehavior(kNavigateToTarget) && !directMode) {
        if (!control || !control->canMove())
            return;
        // Steering only turns the character: it walks at the speed the navigation would take.
        if (!outsideLeash && control->steerTowardIfFree(goal_, kSlowSteer))
            control->setMoveSpeed(stats.speedScale.get() * speedFactor, true);
        navTimer += dt;
        if (navTimer < stats.timeBetweenNavigations.get())
            return;
        navigating = true;
        BehaviorCommand command(kNavigateToTarget, nullptr, 1);
        command.addObject(static_cast<NavGoalSource*>(this));
        command.addFloat(stats.speedScale.get() * speedFactor);
        self.ComplexObject::startBehavior(command);
        return;
    }

    // Navigating (or steering directly since the last step): watch for a wall ahead that the
    // mesh shows can be passed, and steer straight at it then.
    directMode = false;
    if (!control || !control->canMove()) {
        stopNavigation();
        if (control)
            control->resetMotion();
        return;
    }
    navTimer = 0.0f;
    const NavTriangle* triangle = self.currentTriangle();
    if (!triangle || control->getEffectiveState() == CS_AIR)
        return;
    const PhysicsWorld* world = currentPhysicsWorld();
    RayHit hit{};
    if (!world || !world->castRay(low, ahead, kWallProbeFilter, nullptr, hit) ||
        hit.normal.z >= kWalkableNormalZ)
        return;
    const Vec3 beyond = hit.point + vec3Normalized(ahead - low) * kProbeOvershoot;
    if (traceEndsAt(triangle, low, beyond) && std::fabs(climb) < kMaxStepHeight) {
        directMode = true;
        stopNavigation();
        control->steerTowardIfFree(facePoint_, kTurnInPlace);
    }
}

void AIMover::activate()
{
    active = true;
    arrived = facing = false;
}

void AIMover::deactivate()
{
    if (!active)
        return;
    stopNavigation();
    active = false;
}

void AIMover::updateFacePoint()
{
    if (AICommand* command = brain->activeCommand())
        command->getTargetPosition(facePoint_);
}

void AIMover::checkFacing()
{
    static const f32 cosFacing = std::cos(kFacingDegrees * 3.14159265f / 180.0f);
    Combat& self = owner();
    Vec3 forward{};
    quatAxisY(forward, self.gameObject()->getOrientation());
    const Vec3 toFace = flatUnit(facePoint_ - self.position());
    facing = vec3Dot(flatUnit(forward), toFace) > cosFacing;
}

void AIMover::stopNavigation()
{
    if (!navigating)
        return;
    Combat& self = owner();
    if (self.runsBehavior(kNavigateToTarget))
        self.stopMovement();
    navigating = false;
}

Combat& AIMover::owner() const
{
    return *brain->owner;
}

void AITargetMover::updateGoal()
{
    if (AICommand* command = brain->activeCommand())
        command->getTargetPosition(goal_);
}

void AITargetMover::checkArrival()
{
    arrived = distanceSqXY(owner().position(), goal_) < kTargetArrivedSq;
}

void AIMover::chase(f32 dt)
{
    activate();
    update(dt);
}

void AIMover::holdStill(f32 dt)
{
    deactivate();
    update(dt);
}
