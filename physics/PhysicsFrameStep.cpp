// The physics frame's work in each tick of the simulation scheduler: the character's requested
// velocity becomes a move of the proxy against the world, the support below is recorded,
// characters are kept apart, a moving support carries the character, and the owner is placed
// where the proxy ended. Also the proxy-free step, which nothing in the game calls.
#include "core/DebugOption.h"
#include "core/Log.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "physics/TimingSamples.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr f32 kGravity = 9.8f;
constexpr f32 kMovingSupport = 0.001f; // squared speed above which a support carries the character

// When set, every landing of a character goes to the log with where it came down and how long it
// was in the air (the command line's "-loglandings").
DebugOption* logLandingsOption = nullptr;

struct RegisterLandingsOption {
    RegisterLandingsOption() { registerDebugOption(logLandingsOption, "physics/log landings", 0, 0, 2); }
} registerLandingsOption;

// A position that is not a number lies nowhere in the box, so it counts as outside too.
bool outside(const phys::Vec4& p, const phys::Aabb& box)
{
    return !(p.x >= box.min.x && p.y >= box.min.y && p.z >= box.min.z && p.x <= box.max.x &&
             p.y <= box.max.y && p.z <= box.max.z);
}

} // namespace

void PhysicsFrame::run()
{
    const f32 dt = stepSize();
    if (phantomRefresh) {
        // Out of the world and back in: every overlap is filtered again.
        if (proxy)
            if (phys::World* in = phantom->world()) {
                phantom->addReference();
                in->removePhantom(phantom);
                in->addPhantom(phantom);
                phantom->removeReference();
            }
        phantomRefresh = false;
    }
    contactCount = 0;
    integrationMilliseconds = 0.0f;
    // Combat and world-object code write the velocity directly; whatever they left, nothing
    // infinite or NaN is handed to the proxy or added to the position.
    if (!vec3IsFinite(velocity))
        velocity = {0, 0, 0};
    if (proxy && physicsWorld && physicsWorld->kitWorld() &&
        outside(proxy->position(), physicsWorld->kitWorld()->broadPhaseAabb())) {
        outOfWorld = true;
        endStep();
    }
    if (kinematic)
        stepKinematic(dt);
    else if (proxy && !outOfWorld)
        stepProxy(dt);
    scheduleAt(scheduler->currentTick + 1);
}

void PhysicsFrame::stepKinematic(f32 dt)
{
    velocity.x *= horizontalScale;
    velocity.y *= horizontalScale;
    velocity = velocity * timeScale;
    position = position + velocity * dt;
    placeOwner();
    velocity = {0, 0, 0};
    handedVelocity = {0, 0, 0};
    if (proxy) {
        proxy->setPosition({position.x, position.y, position.z, 1.0f});
        proxy->setLinearVelocity({0, 0, 0, 0});
    }
}

void PhysicsFrame::stepProxy(f32 dt)
{
    constrain(dt * timeScale);
    const f64 start = timingClockSeconds();

    phys::SurfaceInfo surface;
    proxy->checkSupport({0, 0, -1, 0}, surface);
    const bool supported = surface.supportedState == phys::SURFACE_SUPPORTED;
    if (supported) {
        if (velocity.z < 0)
            velocity.z = 0;
        proxy->setDynamicFriction(settings.dynamicFriction);
        proxy->setStaticFriction(settings.staticFriction);
        groundNormal = {surface.surfaceNormal.x, surface.surfaceNormal.y, surface.surfaceNormal.z};
    } else {
        proxy->setDynamicFriction(settings.dynamicFrictionAir);
        proxy->setStaticFriction(settings.staticFrictionAir);
    }
    separate();
    velocity.x *= horizontalScale;
    velocity.y *= horizontalScale;
    if (!gravityOff)
        velocity.z += -kGravity * settings.gravityCoefficient * timeScale * dt;
    const f32 horizontal = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
    if (maxHorizontalSpeed > 0 && horizontal > maxHorizontalSpeed) {
        velocity.x *= maxHorizontalSpeed / horizontal;
        velocity.y *= maxHorizontalSpeed / horizontal;
    }

    Vec3 handed = velocity * timeScale;
    f32 handedW = 0.0f;
    f32 restore = onGround ? velocityRestoreScaleGround : velocityRestoreScaleAir;
    if (supported) {
        const Vec3 carried = {surface.surfaceVelocity.x, surface.surfaceVelocity.y,
                              surface.surfaceVelocity.z};
        if (vec3LengthSq(carried) > kMovingSupport) {
            restore = 0.0f;
            if (handed.z < 0)
                handed.z = 0;
        }
        handed = handed + carried;
        handedW = surface.surfaceVelocity.w;
    }
    onGround = supported ? 1 : 0;
    handedVelocity = handed;
    proxy->setLinearVelocity({handed.x, handed.y, handed.z, handedW});

    phys::AllPointCollector cast(FLT_MAX), startPoints(FLT_MAX);
    const phys::Vec3 gravity = physicsWorld && physicsWorld->kitWorld() ? physicsWorld->kitWorld()->gravity()
                                                                        : phys::Vec3{0, 0, -kGravity};
    proxy->integrate({dt, dt > 0 ? 1.0f / dt : 0.0f}, {gravity.x, gravity.y, gravity.z, 0}, cast,
                     startPoints);

    const f64 elapsed = timingClockSeconds() - start;
    addTimingSample(f32(elapsed), kCollideCharacterSample);
    contactCount = startPoints.count();
    if (contactCount > maxContactCount)
        maxContactCount = contactCount;
    integrationMilliseconds = f32(elapsed * 1000.0);

    const Vec3 ended = getProxyPosition();
    endStep();
    position = ended;
    velocity.x = handed.x * restore;
    velocity.y = handed.y * restore;
    placeOwner();
    if (supported && airSteps > 0 && logLandingsOption && logLandingsOption->value)
        logPrintf("physics frame: landed at (%.3f, %.3f, %.3f) after %d steps in the air\n", position.x,
                  position.y, position.z, airSteps);
    airSteps = supported ? 0 : airSteps + 1;
}

void PhysicsFrame::endStep()
{
    previousPosition = position;
    previousOrientation = orientation;
    previousGroundNormal = groundNormal;
    velocity.x = velocity.y = 0;
    cellPlacement = false;
}

void PhysicsFrame::placeOwner()
{
    if (settings.owner)
        settings.owner->setPositionOrientation(position, orientation, !cellPlacement);
}

void PhysicsFrame::separate()
{
    if (!separationEnabled || kinematic || !phantom || !settings.owner)
        return;
    const Vec3 here = getProxyPosition();
    const f32 ownRadius = settings.owner->getRadius();
    const std::vector<phys::Collidable*>& overlaps = phantom->overlappingCollidables();
    for (auto it = overlaps.rbegin(); it != overlaps.rend(); ++it) {
        const phys::Collidable& other = **it;
        if (other.type() != phys::COLLIDABLE_PHANTOM || !other.getProperty(PROPERTY_PHANTOM_OWNER))
            continue;
        const auto* character = reinterpret_cast<const PhysicsCharacter*>(
            std::uintptr_t(other.getProperty(PROPERTY_PHANTOM_OWNER)));
        const PhysicsFrame* frame = character->getPhysicsFrame();
        if (frame && frame->kinematic)
            continue;
        const phys::Vec3 there = other.position();
        const f32 dx = here.x - there.x, dy = here.y - there.y;
        const f32 s = dx * dx + dy * dy;
        const f32 r = character->getRadius() + ownRadius;
        if (s < r * r && s != 0) {
            const f32 k = (1 - s / (r * r)) * separationSpeed * r / std::sqrt(s);
            velocity.x += dx * k;
            velocity.y += dy * k;
        }
    }
}

// The proxy-free step: the frame moves itself by its velocity under gravity, finds the ground with
// a ray down and rubs along it. Kept for the navigation frame's overrides; nothing calls it.
void PhysicsFrame::step(f32 dt)
{
    updateOrientation(dt);
    integrate(dt);
    constrain(dt);
    probeGround(dt);
    applyFriction(dt);
    placeOwner();
}

void PhysicsFrame::updateOrientation(f32) {}

void PhysicsFrame::integrate(f32 dt)
{
    if (!gravityOff && !onGround)
        velocity.z += -kGravity * settings.gravityCoefficient * dt;
    const f32 limit = onGround ? settings.maxGroundSpeed : settings.maxSpeed;
    const f32 speed = vec3Length(velocity);
    if (speed > limit)
        velocity = velocity * (limit / speed);
    previousPosition = position;
    position = position + velocity * dt;
}

void PhysicsFrame::probeGround(f32)
{
    groundValueSet = false;
    const f32 radius = settings.owner ? settings.owner->getRadius() : 0.0f;
    RayHit hit;
    const Vec3 below = {position.x, position.y, position.z - radius - settings.groundProbeLength};
    const bool found = physicsWorld && velocity.z <= 0 &&
                       physicsWorld->castRay(position, below, u32(getGroundProbeMask()), nullptr, hit);
    onGround = found ? 1 : 0;
    groundObject = found ? hit.collidable : nullptr;
    if (found) {
        groundNormal = hit.normal;
        position.z = hit.point.z + radius;
        velocity.z = 0;
        groundValue = getGroundProbeMask();
        groundValueSet = true;
    }
}

void PhysicsFrame::applyFriction(f32)
{
    if (!onGround)
        return;
    velocity.x *= settings.slipperyCoefficient;
    velocity.y *= settings.slipperyCoefficient;
}
