#include "gameobject/GameObjectStub.h"

#include "scene/SceneContext.h"

#include <algorithm>
#include <cstring>

namespace {

int liveFlags = 0;
int camerasDestroyed = 0;

gameObjectManagerStub::NameCreateHook nameCreateHook = nullptr;

WeakObjectRef<GameObjectStub>& playerRef()
{
    static WeakObjectRef<GameObjectStub> player;
    return player;
}

CameraStack* gameCameraStack()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->cameraStack : nullptr;
}

} // namespace

SharedFlagStub* allocSharedFlag()
{
    ++liveFlags;
    return new SharedFlagStub;
}

void releaseSharedFlag(SharedFlagStub* flag)
{
    if (!flag || --flag->references != 0)
        return;
    --liveFlags;
    delete flag;
}

int liveSharedFlagCount()
{
    return liveFlags;
}

GameObjectStub::~GameObjectStub()
{
    for (int i = 0; i < int(started.size()); ++i)
        endBehavior(i);
}

bool GameObjectStub::answerQuery(const char* query, s32) const
{
    auto found = queries.find(query);
    return found != queries.end() && found->second;
}

void GameObjectStub::startBehavior(const BehaviorCommandStub& command)
{
    if (command.sharedFlag)
        ++command.sharedFlag->references;
    started.push_back(command);
}

void GameObjectStub::endBehavior(int index)
{
    releaseSharedFlag(started[index].sharedFlag);
    started[index].sharedFlag = nullptr;
}

void GameObjectStub::killBehaviorsById(s32 behaviorId)
{
    for (int i = 0; i < int(started.size()); ++i)
        if (started[i].behaviorId == behaviorId)
            endBehavior(i);
    std::erase_if(started, [behaviorId](const BehaviorCommandStub& command) {
        return command.behaviorId == behaviorId;
    });
}

CameraInterfaceStub* GameObjectStub::cameraInterface()
{
    return nullptr;
}

void GameObjectStub::activate() {}

void GameObjectStub::deactivate() {}

void CameraInterfaceStub::setPlacement(const Vec3& position, const Quat& orientation)
{
    thing.setPlacement(position, orientation);
}

void CameraInterfaceStub::setFov(f32 degrees)
{
    thing.setFov(degrees);
}

void CameraInterfaceStub::setSecondLens(f32 value)
{
    thing.setSecondLens(value);
}

void CameraInterfaceStub::setCell(zym::Cell* cell)
{
    thing.setCell(cell);
}

void CameraInterfaceStub::getOrientation(Quat& out) const
{
    thing.getOrientation(out);
}

CameramanStub::CameramanStub()
{
    activate();
}

CameramanStub::~CameramanStub()
{
    deactivate();
    ++camerasDestroyed;
}

void CameramanStub::activate()
{
    if (CameraStack* stack = gameCameraStack())
        stack->push(this);
    onStack = 1;
}

void CameramanStub::deactivate()
{
    if (!onStack)
        return;
    if (CameraStack* stack = gameCameraStack())
        stack->remove(this);
    onStack = 0;
}

void CameramanStub::activateCamera(CameraObject* previous)
{
    ++activations;
    previousCamera = previous;
}

int CameramanStub::destroyedCount()
{
    return camerasDestroyed;
}

namespace gameObjectManagerStub {

void setNameCreateHook(NameCreateHook hook)
{
    nameCreateHook = hook;
}

GameObjectStub* createByName(const char* typeName)
{
    if (nameCreateHook)
        return nameCreateHook(typeName);
    if (typeName && std::strcmp(typeName, "Cameraman") == 0)
        return new CameramanStub;
    return nullptr;
}

void deferDelete(GameObjectStub* object)
{
    delete object;
}

WeakObjectRef<GameObjectStub>& activeCamera()
{
    static WeakObjectRef<GameObjectStub> camera;
    return camera;
}

GameObjectStub* player()
{
    return playerRef().target();
}

void setPlayer(GameObjectStub* object)
{
    playerRef().set(object);
}

} // namespace gameObjectManagerStub
