/*
 * Sets up the solver's stack area once per process, builds and drops the physics layer's world,
 * and advances it with a limited step size. runSimulationStep gives the scheduler a step size and
 * runs it one tick; this world, as a task in that scheduler, then reads the size back in step,
 * limits it and passes it on. createWorld has to come before the calls that act on the world or
 * its filter, because until then they do nothing and step only reschedules itself. Registered
 * systems, loaded packfiles and held objects each carry references that the destructor gives back.
 */
#include "physics/PhysicsWorld.h"

#include "core/Memory.h"
#include "physics/TimingSamples.h"

#include <algorithm>

namespace {

PhysicsWorld* current = nullptr;

constexpr u32 kStackAreaSize = 262144;
// Aligning moves the start by at most 15 bytes, so the full area still fits in the block.
constexpr u32 kStackAreaBlock = kStackAreaSize + 19; // room to align the start up to 16
constexpr f32 kGravity = 9.8f;
constexpr f32 kCollisionTolerance = 0.1f;
constexpr f32 kBoundsStart = 1e11f;

void* stackAreaBlock = nullptr; // kept for the process's life
u8* stackArea = nullptr;
PhysicsKit::AllocationHooks kitAllocationHooks;
bool kitRunning = false;

} // namespace

PhysicsWorld* currentPhysicsWorld()
{
    return current;
}

void setCurrentPhysicsWorld(PhysicsWorld* world)
{
    current = world;
}

void PhysicsWorld::setGravity(const Vec3& gravity)
{
    if (world)
        world->setGravity({gravity.x, gravity.y, gravity.z});
}

void PhysicsWorld::wakeBodiesNear(const Vec3& centre, f32 reach)
{
    if (!world)
        return;
    // A cube with sides of twice reach, so bodies near its corners are woken although they lie
    // farther than reach from the centre.
    const phys::Aabb box = {{centre.x - reach, centre.y - reach, centre.z - reach},
                            {centre.x + reach, centre.y + reach, centre.z + reach}};
    std::vector<phys::Collidable*> found;
    world->queryAabb(box, found);
    for (phys::Collidable* collidable : found)
        if (phys::RigidBody* body = collidable->asRigidBody())
            body->activate();
}

void PhysicsKit::setAllocationHooks(AllocateHook allocate, ReleaseHook release)
{
    kitAllocationHooks = {allocate, release};
}

const PhysicsKit::AllocationHooks& PhysicsKit::allocationHooks()
{
    return kitAllocationHooks;
}

void PhysicsKit::init()
{
    kitRunning = true;
    // The layer keeps its own memory; what it is handed once per process is the solver's stack.
    if (stackAreaBlock)
        return;
    // Through the application's allocation hook when it filled one, aligned by it; else from the
    // heap, aligned here.
    const AllocationHooks& hooks = allocationHooks();
    // A hook that returns null falls through to the heap. Memory from the hook is cleared here,
    // while the heap block already arrives zeroed.
    if (hooks.allocate && (stackAreaBlock = hooks.allocate(kStackAreaSize, 16))) {
        stackArea = static_cast<u8*>(stackAreaBlock);
        std::fill(stackArea, stackArea + kStackAreaSize, u8(0));
        return;
    }
    stackAreaBlock = memAllocZeroed(kStackAreaBlock);
    // Rounds up to the next multiple of 16: a block at 0x1009 gives 0x1018 after the addition and
    // 0x1010 after the mask.
    stackArea =
        reinterpret_cast<u8*>((reinterpret_cast<std::uintptr_t>(stackAreaBlock) + 15) & ~std::uintptr_t(15));
}

// Clears the area but keeps the block and its pointer, so a later init returns early and goes on
// using the same memory.
void PhysicsKit::shutdown()
{
    if (stackArea)
        std::fill(stackArea, stackArea + kStackAreaSize, u8(0));
    kitRunning = false;
}

bool PhysicsKit::running()
{
    return kitRunning;
}

PhysicsWorld::PhysicsWorld()
{
    heldObjects.reserve(200);
    dynamics = readPhysicsWorldSettings();
    // The lower limit mirrors the upper one: with a factor of 2 the inverse is 0.5, so a step of
    // 0.02 s may be followed by one between 0.01 and 0.04 s. A zero factor must not reach the
    // division.
    inverseScaleFactor = dynamics.maxDTScaleFactor != 0 ? 1.0f / dynamics.maxDTScaleFactor : 0.0f;
    setScheduler(&simulationScheduler);
    setTaskGroup(*this, 2);
    scheduleAt(simulationScheduler.nextTick);
}

PhysicsWorld::~PhysicsWorld()
{
    // The schedulers are members and are destroyed before the Task base, so the task has to leave
    // its queue while the scheduler still exists.
    unlink();
    for (auto& [key, entry] : systems) {
        entry.snapshot->removeReference();
        entry.system->removeReference();
    }
    systems.clear();
    resourceIndex.clear();
    // These references are separate from the ones the registry entries held, so a system that is
    // both loaded and registered is released once for each.
    for (const LoadedPackfile& loaded : loadedPackfiles)
        loaded.system->removeReference();
    releaseHeldObjects();
    filter.clear();
    world.clear();
    if (current == this)
        current = nullptr;
}

void PhysicsWorld::runSyncStep(f32 dt)
{
    // The tick length and rate are set before the run, since tasks read them during it. A dt of
    // zero or less gives a rate of 0 instead of a division by zero.
    syncScheduler.secondsPerTick = dt;
    syncScheduler.tickRate = dt > 0 ? 1.0f / dt : 0.0f;
    syncScheduler.run(syncScheduler.currentTick + 1, 1.0f);
}

void PhysicsWorld::runSimulationStep(f32 dt)
{
    simulationScheduler.secondsPerTick = dt;
    simulationScheduler.tickRate = dt > 0 ? 1.0f / dt : 0.0f;
    simulationScheduler.run(simulationScheduler.currentTick + 1, 1.0f);
}

void PhysicsWorld::step()
{
    // Without a world or a registered system nothing is stepped or timed, and lastStep keeps its
    // earlier value.
    if (world && !systems.empty()) {
        f32 dt = simulationScheduler.scaledSecondsPerTick;
        const f64 start = timingClockSeconds();
        // The step size changes by at most the scale factor from one step to the next.
        if (lastStep > 0) {
            // With a last step of 1/60 s and a factor of 2, a frame of 0.1 s is cut to 1/30 s
            // here, before the absolute limits below apply.
            if (dt > lastStep * dynamics.maxDTScaleFactor)
                dt = lastStep * dynamics.maxDTScaleFactor;
            else if (dt < lastStep * inverseScaleFactor)
                dt = lastStep * inverseScaleFactor;
        }
        if (dynamics.clampDT) {
            if (dt > dynamics.maximumDT)
                dt = dynamics.maximumDT;
            else if (dt < dynamics.minimumDT)
                dt = dynamics.minimumDT;
            stepKitWorld(dt);
        } else if (dt > 1.5f * dynamics.maximumDT) {
            stepKitWorld(dynamics.maximumDT); // dt itself keeps its value
        } else if (dt > 0 && dt >= dynamics.minimumDT) {
            stepKitWorld(dt);
        }
        addTimingSample(f32(timingClockSeconds() - start), kSimulationStepSample);
        lastStep = dt;
    }
    // Done on every path, because this call is what brings the task back on the next tick, even
    // while there is no world.
    scheduleAt(simulationScheduler.currentTick + 1);
}

void PhysicsWorld::stepKitWorld(f32 dt)
{
    world->step(dt);
}

void PhysicsWorld::createWorld(const Vec4& boundsMin, const Vec4& boundsMax)
{
    releaseWorld();
    phys::WorldInfo info;
    info.broadPhaseWorldAabb = {{boundsMin.x, boundsMin.y, boundsMin.z},
                                {boundsMax.x, boundsMax.y, boundsMax.z}};
    info.setupSolverInfo(phys::SOLVER_TYPE_4ITERS_MEDIUM);
    info.gravity = {0, 0, -kGravity};
    // Read only here, so changing the request later has no effect until another world is created.
    continuous = continuousRequested == 1 ? 1 : 0;
    info.simulationType = continuous ? phys::SIMULATION_TYPE_CONTINUOUS : phys::SIMULATION_TYPE_DISCRETE;
    info.collisionTolerance = kCollisionTolerance;
    world.adopt(phys::World::create(info));
    // The filter is new with each world, so layer pairs disabled on the previous one have to be
    // disabled again.
    filter.adopt(new phys::GroupFilter);
    world->setCollisionFilter(filter.get());
}

Aabb PhysicsWorld::computeWorldBounds(const phys::PhysicsSystem& system, const Vec3& guardBand)
{
    if (system.rigidBodies().empty() && system.phantoms().empty()) {
        // Nothing to bound: the guard band around the origin, not an inverted box.
        return {-guardBand, guardBand};
    }
    // Starts inverted, so that the first point added replaces both corners.
    Aabb bounds = {{kBoundsStart, kBoundsStart, kBoundsStart}, {-kBoundsStart, -kBoundsStart, -kBoundsStart}};
    auto grow = [&](const phys::Collidable& collidable) {
        const phys::Aabb box = collidable.shape().aabb(collidable.transform(), 0);
        aabbExtend(bounds, {box.min.x, box.min.y, box.min.z});
        aabbExtend(bounds, {box.max.x, box.max.y, box.max.z});
    };
    for (const phys::RigidBody* body : system.rigidBodies())
        grow(*body);
    for (const phys::Phantom* phantom : system.phantoms())
        grow(*phantom);
    // With the default band of 5, 5 and 100, contents spanning 0 to 10 on every axis give -5 to 15
    // in x and y and -100 to 110 in z.
    return {bounds.min - guardBand, bounds.max + guardBand};
}

void PhysicsWorld::releaseWorld()
{
    // Systems still in the world leave it first, so that no entry records a world that is gone.
    for (auto& [key, entry] : systems)
        if (entry.world && entry.world == world.get())
            removeFromWorld(entry);
    world.clear();
    filter.clear();
}

void PhysicsWorld::disableCollisionsBetween(int layerA, int layerB)
{
    if (filter)
        filter->disableCollisionsBetween(layerA, layerB);
}

void PhysicsWorld::holdObject(phys::Referenced* object)
{
    // A second call with the same object adds no reference, so the single release per list entry
    // stays balanced.
    if (!object || std::find(heldObjects.begin(), heldObjects.end(), object) != heldObjects.end())
        return;
    object->addReference();
    heldObjects.push_back(object);
}

void PhysicsWorld::releaseHeldObjects()
{
    for (phys::Referenced* object : heldObjects)
        object->removeReference();
    heldObjects.clear();
}
