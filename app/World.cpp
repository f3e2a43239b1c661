/*
 * Builds and tears down the game instance, ends and deletes its dynamic node-graph instances, and
 * answers lookups in the level. Ending takes two steps: endInstancesInArea asks the instances on a
 * memory area to unload, and purgeDeadObjects later deletes those that report themselves dead. The
 * release callbacks rely on both, refusing a release while an instance on the area is still
 * listed. The free accessors at the end read one process-wide pointer and answer null while it is
 * unset.
 */
#include "app/World.h"

#include "app/FrameTimer.h"
#include "app/ScreenFader.h"
#include "core/Memory.h"
#include "scene/CameraStack.h"
#include "scene/LevelGraphLookup.h"
#include "scene/NodeGraphInstance.h"
#include "scene/Thing.h"
#include "scene/nodes/LevelNodes.h"
#include "ui/text/TextBoxManager.h"

namespace fw {

namespace {

constexpr std::size_t kDeferredDeleteRoom = 16;
constexpr std::size_t kDynamicInstanceRoom = 540;

World* currentGameInstance = nullptr;

} // namespace

World::World()
{
    levelRequest = new LevelRequestHolder();
    addGlobalReleaseObserver(this);
    deferredDeletes.reserve(kDeferredDeleteRoom);
    dynamicInstances.reserve(kDynamicInstanceRoom);
    // These point at the containers themselves, not at their elements, so they stay valid when a
    // vector grows.
    instanceList = &dynamicInstances;
    updateList = &sceneThings;
    liveAnimatedThings = &animatedThings;
    deferredDeleteList = &deferredDeletes;
    physicsWorld = new PhysicsWorld;
    setCurrentPhysicsWorld(physicsWorld);
}

World::~World()
{
    // Only withdraws this World; a different published context is left in place.
    if (sceneContext() == this)
        setSceneContext(nullptr);
    deleteAllInstances(dynamicInstances); // the list owns them
    delete levelRequest;
    // Compared before the delete, so the base keeps no pointer to the freed text box, while
    // another help display stays.
    if (helpDisplay == helpTextBox)
        helpDisplay = nullptr;
    delete helpTextBox;
    // The physics world lives as long as the World; nothing else ends it.
    if (currentPhysicsWorld() == physicsWorld)
        setCurrentPhysicsWorld(nullptr);
    delete physicsWorld;
    // A link in no ring points at itself, so these two writes then change nothing.
    link.prev->next = link.next;
    link.next->prev = link.prev;
    // The ReleaseObserver base leaves the global observer list.
}

void* World::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void World::operator delete(void* block)
{
    memFree(block);
}

bool World::mayBeginRelease(ReleaseHandle& handle)
{
    // Only asks the instances to end. Those already asked still count, so the answer stays false
    // until a purge has removed them from the list.
    return endInstancesInArea(handle, false);
}

bool World::mayFinishRelease(ReleaseHandle& handle)
{
    // Forces the instances dead, yet still answers false if it found one, because deleting is left
    // to a purge.
    return endInstancesInArea(handle, true);
}

void World::onReleased(ReleaseHandle& handle)
{
    // The purge deletes all dead instances, not just this area's. The second pass marks instances
    // on the area that a destructor added meanwhile.
    if (!endInstancesInArea(handle, true)) {
        purgeDeadObjects();
        endInstancesInArea(handle, true);
    }
}

void World::purgeDeadObjects()
{
    // The dead leave the list before any is deleted: a destructor may append instances, and each
    // instance takes itself out of the list when deleted.
    std::vector<NodeGraphInstance*> dead;
    // Compacts in place: live A, dead B, live C leaves A, C with kept at 2. kept never overtakes
    // the read position, so no unread entry is overwritten.
    std::size_t kept = 0;
    for (NodeGraphInstance* instance : dynamicInstances) {
        if (instance->isDead())
            dead.push_back(instance);
        else
            dynamicInstances[kept++] = instance;
    }
    dynamicInstances.resize(kept);
    for (NodeGraphInstance* instance : dead)
        delete instance;

    if (deferredDeletes.empty())
        return;
    // Iterates a copy, since a destructor that queues another delete would otherwise change the
    // vector under the loop.
    const std::vector<zym::Thing*> batch = deferredDeletes;
    deferredDeletes.clear();
    for (zym::Thing* object : batch)
        delete object;
}

bool World::endInstancesInArea(const ReleaseHandle& handle, bool force)
{
    bool none = true;
    // Indexing and reading the size on each turn keeps the loop valid should requestUnload append
    // an instance.
    for (std::size_t i = 0; i < dynamicInstances.size(); ++i) {
        NodeGraphInstance* instance = dynamicInstances[i];
        if (handle.contains(instance->resource)) {
            instance->requestUnload(force);
            none = false;
        }
    }
    return none;
}

bool World::teleportPlayerTo(const char* name)
{
    if (!name || !*name || !levelGraph)
        return false;
    // Searches the level graph alone, unlike findNode, which also covers the dynamic instances. A
    // node of that name but another kind ends in the false return below.
    Node* node = levelGraph->findNodeByName(name);
    DagNode* dag = node ? node->asDag() : nullptr;
    PlayerLocationNode* location = dag ? dag->asPlayerLocation() : nullptr;
    if (!location)
        return false;
    location->warp();
    return true;
}

Node* World::findNode(const char* name) const
{
    return findInLevelGraphs<Node>(levelGraph, dynamicInstances, name, findNodeInGraph);
}

Locator* World::findLocator(const char* name) const
{
    return findInLevelGraphs<Locator>(levelGraph, dynamicInstances, name, findLocatorInGraph);
}

void World::setLevelName(const char* name)
{
    levelName.assign(name);
}

bool World::castRay(const Vec3& from, const Vec3& to, u32 mask, const std::vector<const GameObject*>* ignore,
                    RayHit* hit) const
{
    // hit is dereferenced here, so it must not be null, even when the caller only wants the yes or
    // no.
    return physicsWorld->castRay(from, to, mask, ignore, *hit);
}

World* gameInstance()
{
    return currentGameInstance;
}

void setGameInstance(World* world)
{
    // Does not delete the World that was set before; its owner must do that.
    currentGameInstance = world;
    setSceneContext(world);
}

void setFrameTiming(f32 secondsPerTick, f32 tickRate)
{
    // Both values are stored as given, so the caller has to keep period and rate consistent.
    g_frameTiming.period = secondsPerTick;
    g_frameTiming.rate = tickRate;
    g_frameTiming.inUpdate = true;
}

void clearFrameTimingFlag()
{
    g_frameTiming.inUpdate = false;
}

Fader* gameScreenFader()
{
    return currentGameInstance ? currentGameInstance->screenFader : nullptr;
}

PhysicsWorld* gamePhysicsWorld()
{
    return currentGameInstance ? currentGameInstance->physicsWorld : nullptr;
}

CameraObject* topCamera()
{
    return currentGameInstance && currentGameInstance->cameraStack ? currentGameInstance->cameraStack->top()
                                                                   : nullptr;
}

ScreenFader* createScreenFader(Scheduler* scheduler)
{
    return new ScreenFader(scheduler);
}

} // namespace fw
