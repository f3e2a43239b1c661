/*
 * Implements a small game object that answers boolean queries from a map, and a camera operator
 * that stays on the scene's camera stack while it lives. The operator pushes itself in its
 * constructor and removes itself in its destructor, with onStack telling whether there is
 * something to undo. The free functions share state for the whole process: the creation hook and
 * weak references to the player and the active camera.
 */
#include "gameobject/GameObjectStub.h"

#include "gameobject/behavior/BehaviorPools.h"
#include "scene/SceneContext.h"

#include <cstring>

namespace {

int camerasDestroyed = 0;

gameObjectManagerStub::NameCreateHook nameCreateHook = nullptr;

WeakObjectRef<GameObjectStub>& playerRef()
{
    static WeakObjectRef<GameObjectStub> player;
    return player;
}

// Looked up afresh on each call; null without a scene context, so callers test it before they push
// or remove.
CameraStack* gameCameraStack()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->cameraStack : nullptr;
}

} // namespace

GameObjectStub::~GameObjectStub() = default;

bool GameObjectStub::answerQuery(const char* query, s32) const
{
    // A name stored as false and a name not stored give the same answer. The key is built as a
    // std::string, so query must not be null.
    auto found = queries.find(query);
    return found != queries.end() && found->second;
}

bool GameObjectStub::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    return createRootBehavior(*this, command, behavior);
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
    // A virtual call in a constructor reaches this class's own version, not an override further
    // down.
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
    // Makes a repeated call harmless: after an explicit deactivate, the destructor's call finds
    // the flag clear and removes nothing.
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
    // An installed hook answers for every name, and its null is final: the built-in answer is not
    // tried after it.
    if (nameCreateHook)
        return nameCreateHook(typeName);
    if (typeName && std::strcmp(typeName, "Cameraman") == 0)
        return new CameramanStub;
    return nullptr;
}

void deferDelete(GameObjectStub* object)
{
    // The pointer dangles once this returns, so the caller must not touch the object again; null
    // does nothing.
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
