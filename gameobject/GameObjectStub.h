// Stand-ins for the game-object framework, until it is built: a game object that weak references
// can point at, answers boolean queries, starts and stops behaviours and is activated and
// deactivated; the camera operator with its camera interface; the behaviour command; the shared
// flag cell of the attribute pool; the few services of the object manager and factory that the
// camera node calls. Each carries only what the decision tables, the platformer camera and the
// camera node use, with the behaviour they rely on. The framework's GameObject, Cameraman, the
// camera interface of the camera subsystem, BehaviorCommand, AttributePool, GameObjectManager and
// GameObjectFactory replace this header.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "scene/CameraStack.h"
#include "scene/CameraThing.h"

#include <map>
#include <string>
#include <vector>

// A reference-counted flag shared by a starter and the behaviour it started: whoever drops the
// last reference frees it.
struct SharedFlagStub {
    u8 set = 0;
    u32 references = 1;
};

SharedFlagStub* allocSharedFlag();            // set 0, one reference
void releaseSharedFlag(SharedFlagStub* flag); // drops one reference; null is ignored
int liveSharedFlagCount();                    // cells not yet freed, for tests

class GameObjectStub;

struct BehaviorCommandStub {
    s32 behaviorId = -1;
    SharedFlagStub* sharedFlag = nullptr;      // not owned; the started behaviour takes a reference
    GameObjectStub* objectParameter = nullptr; // not owned; the one object parameter, null for none
};

class CameraInterfaceStub;

class GameObjectStub : public HandleTarget {
public:
    virtual ~GameObjectStub();

    // The boolean query of that name; false for a query the object does not know.
    virtual bool answerQuery(const char* query, s32 argument) const;
    // Starts the command's behaviour, which keeps a reference to the command's shared flag until it
    // ends (endBehavior).
    virtual void startBehavior(const BehaviorCommandStub& command);
    // Ends the started behaviour at that position of `started`, dropping its flag reference.
    void endBehavior(int index);
    // Ends every started behaviour of that id and takes it out of `started`.
    void killBehaviorsById(s32 behaviorId);
    // The camera interface (interface id 3); null for an object that has none.
    virtual CameraInterfaceStub* cameraInterface();
    virtual void activate();
    virtual void deactivate();

    std::map<std::string, bool> queries;
    std::vector<BehaviorCommandStub> started;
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
