// Stand-ins for the game-object framework, until it is built: a game object that weak references
// can point at, answers boolean queries, runs a behaviour set and is activated and deactivated;
// the camera operator with its camera interface; the few services of the object manager and
// factory that the camera node calls. Each carries only what the decision tables, the platformer
// camera and the camera node use, with the behaviour they rely on. The framework's GameObject,
// Cameraman, the camera interface of the camera subsystem, GameObjectManager and GameObjectFactory
// replace this header.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/behavior/BehaviorSet.h"
#include "scene/CameraStack.h"
#include "scene/CameraThing.h"

#include <map>
#include <string>

class CameraInterfaceStub;

// A game object's behaviours are those of its behaviour set, which it runs first in each of its
// updates. Weak references find the object through its HandleTarget base, which comes first.
class GameObjectStub : public HandleTarget, public BehaviorSet {
public:
    ~GameObjectStub() override;

    // The boolean query of that name; false for a query the object does not know.
    virtual bool answerQuery(const char* query, s32 argument) const;
    // The root game-object class's creation chain (createRootBehavior).
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    // The camera interface (interface id 3); null for an object that has none.
    virtual CameraInterfaceStub* cameraInterface();
    virtual void activate();
    virtual void deactivate();

    std::map<std::string, bool> queries;
};

// The camera interface of a camera-man: the camera scene object it owns, placed, aimed and given
// its lens and cell through these calls.
class CameraInterfaceStub {
public:
    void setPlacement(const Vec3& position, const Quat& orientation);
    void setFov(f32 degrees);
    void setSecondLens(f32 value);
    void setCell(zym::Cell* cell);
    void getOrientation(Quat& out) const;

    zym::CameraThing thing; // in the game instance's world tree
};

// The camera-operator game object: a camera object of the game instance's camera stack from its
// construction (it activates itself) to its destruction (it deactivates itself).
class CameramanStub : public GameObjectStub, public CameraObject {
public:
    CameramanStub();
    ~CameramanStub() override;
    static int destroyedCount(); // how many have been destroyed, for tests

    CameraInterfaceStub* cameraInterface() override { return &camera; }
    // Pushes the object on the game instance's camera stack and marks it as on the stack.
    void activate() override;
    // When it is on the stack: removes it, and it is on the stack no more.
    void deactivate() override;

    // Counts the activations and keeps the previous camera of the last one.
    void activateCamera(CameraObject* previous) override;
    zym::Cell* currentCell() const override { return camera.thing.currentCell; }
    Vec3 position() const override { return camera.thing.eyePosition; }
    Quat orientation() const override { return camera.thing.orientation; }
    f32 fieldOfView() const override { return camera.thing.fov; }

    CameraInterfaceStub camera;
    int activations = 0;
    CameraObject* previousCamera = nullptr; // not owned; of the last activation
};

// The object manager's and the factory's services the camera node calls.
namespace gameObjectManagerStub {

// An object of the type named: "Cameraman" makes a camera-man, other names nothing (null). A test
// may answer in its place with a hook (null: back to the built-in answer).
using NameCreateHook = GameObjectStub* (*)(const char* typeName);
void setNameCreateHook(NameCreateHook hook);
GameObjectStub* createByName(const char* typeName);
// The manager's deferred delete. Nothing here updates objects past the call, so it deletes at once.
void deferDelete(GameObjectStub* object);
// The manager's reference to the active camera's object.
WeakObjectRef<GameObjectStub>& activeCamera();
// The game's player object; null until the game has one.
GameObjectStub* player();
void setPlayer(GameObjectStub* object);

} // namespace gameObjectManagerStub
