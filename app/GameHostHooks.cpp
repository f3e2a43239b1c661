#include "app/GameHostHooks.h"

#include "app/GameHostStandIns.h"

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

} // namespace

void installGameHostHooks()
{
    ScriptHost& script = scriptHost();
    script.applicationScheduler = publishedApplicationScheduler;
    script.gameScheduler = fw::currentGameScheduler;
    script.isFrozen = applicationFrozen;
    musicSegmentHook = segmentQueued;
    SoundScriptHost& sound = soundScriptHost();
    sound.rangeAccepts = hostHooksStub::rangeAccepts;
    sound.cameraListenFlag = hostHooksStub::cameraListenFlag;
    NodeGraphPhysicsStub& graphs = nodeGraphPhysics();
    graphs.attachGraph = hostHooksStub::attachGraph;
    graphs.graphRemoved = hostHooksStub::graphRemoved;
    graphs.removeBodies = hostHooksStub::removeBodies;
    PhysicsWorld::setSceneObjectOwner(hostHooksStub::sceneObjectOwner);
    PhysicsFrame::setRagdollInstanceQuery(hostHooksStub::ragdollInstance);
    GameObjectFactoryStub::setCreateHook(hostHooksStub::createGameObject);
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
