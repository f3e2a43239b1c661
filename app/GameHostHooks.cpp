#include "app/GameHostHooks.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "audio/MusicThemeManager.h"
#include "audio/SoundVoicesScript.h"
#include "core/GameSchedulers.h"
#include "gameobject/LevelObjectStub.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "scene/NodeGraphPhysicsStub.h"
#include "script/ScriptHost.h"
#include "script/commands/CameraCommands.h"

namespace {

bool installed = false;

Scheduler* publishedApplicationScheduler()
{
    return applicationScheduler;
}

bool applicationFrozen()
{
    return g_app && g_app->isFrozen();
}

// Each segment the music queues re-applies the volumes, as the game's options set them.
void segmentQueued(const MusicSegment& segment)
{
    if (GameApplication* app = gameApplication())
        app->onMusicThemeStart(&segment);
}

// STAND-INS, each until the subsystem it names installs its own function in its place.

// The game-object manager has no range object yet: every sound is accepted.
bool standInRangeAccepts(const Vec3&)
{
    return true;
}

// Camera objects carry no listen-from-camera flag yet: one flag serves whichever camera is active.
u8* standInCameraListenFlag()
{
    static u8 flag = 0;
    return currentCamera() ? &flag : nullptr;
}

// The physics world takes no node-graph bodies yet: graphs attach none and remove none.
void standInAttachGraph(NodeGraph&, const u8*) {}
void standInGraphRemoved(NodeGraph&) {}
void standInRemoveBodies(NodeGraph&) {}

// Scene objects have no weak links yet: none leads to a game object.
const GameObject* standInSceneObjectOwner(u64)
{
    return nullptr;
}

// There are no ragdolls yet: no ragdoll has a body instance.
const void* standInRagdollInstance(u64)
{
    return nullptr;
}

// There is no game-object factory yet: level objects are not created.
GameObjectStub* standInCreateGameObject(const GameObjectInitData&)
{
    return nullptr;
}

} // namespace

void installGameHostHooks()
{
    ScriptHost& script = scriptHost();
    script.applicationScheduler = publishedApplicationScheduler;
    script.gameScheduler = fw::currentGameScheduler;
    script.isFrozen = applicationFrozen;
    musicSegmentHook = segmentQueued;
    SoundScriptHost& sound = soundScriptHost();
    sound.rangeAccepts = standInRangeAccepts;
    sound.cameraListenFlag = standInCameraListenFlag;
    NodeGraphPhysicsStub& graphs = nodeGraphPhysics();
    graphs.attachGraph = standInAttachGraph;
    graphs.graphRemoved = standInGraphRemoved;
    graphs.removeBodies = standInRemoveBodies;
    PhysicsWorld::setSceneObjectOwner(standInSceneObjectOwner);
    PhysicsFrame::setRagdollInstanceQuery(standInRagdollInstance);
    GameObjectFactoryStub::setCreateHook(standInCreateGameObject);
    installed = true;
}

void clearGameHostHooks()
{
    if (!installed)
        return;
    scriptHost() = ScriptHost{};
    musicSegmentHook = nullptr;
    soundScriptHost() = SoundScriptHost{};
    nodeGraphPhysics() = NodeGraphPhysicsStub{};
    PhysicsWorld::setSceneObjectOwner(nullptr);
    PhysicsFrame::setRagdollInstanceQuery(nullptr);
    GameObjectFactoryStub::setCreateHook(nullptr);
    installed = false;
}
