// The game object that carries a camera: no location, appearance or properties of its own; its
// position, orientation and cell are its camera's, and camera behaviours steer it. While it exists
// it is on the game instance's camera stack, whose top is the active camera-man, and the sound
// listener is placed from the top one. Game-object type 1, "Cameraman".
#pragma once

#include "core/IntrusiveList.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectInitData.h"
#include "scene/CameraStack.h"

class CameraInterfaceStub;

class Cameraman : public fw::GameObjectBase, public CameraObject {
public:
    static constexpr s32 kTypeId = 1;

    // A camera of its own, group 1 of the manager (unless queued for deletion), then activate.
    Cameraman();
    // deactivate, then the camera and the target go.
    ~Cameraman() override;

    // The factory's create function of type 1; the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static int destroyedCount(); // how many have been destroyed, for tests

    // The query hooks keep the root answers: none answered, the object answers itself.

    bool getInterface(s32 interfaceId, void*& out) override;   // 0 and 1: the object
    bool queryInterface(s32 interfaceId, void*& out) override; // 0 and 3: the camera; 1: its scene part
    Quat getOrientation() const override;
    zym::Cell* getCell() const override;
    bool handleMessage(const ObjectMessage&) override { return false; }
    const char* getTypeName() const override { return "Cameraman"; }
    void getPosition(Vec3& out) const override;
    bool queryPath(s32 a, s32 b, const Vec3& point, u32& out) const override;

    // The camera behaviours and the warp from its pool; every other id down the root chain.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    // Pushes the object on the camera stack; it is active from then on.
    virtual void activate();
    // When active: off the camera stack, and no longer active.
    virtual void deactivate();
    virtual void onHook(s32 /*value*/) {}

    fw::GameObjectBase* getTarget() const { return target.target(); }
    void setTarget(fw::GameObjectBase* object) { target.set(object); }
    // Where the sound listener goes: the target's listener point when there is a target, the
    // object does not listen from its own point and the target has a listener interface (4);
    // otherwise the camera. The orientation is the object's.
    void getListenerTransform(Vec3& position, Quat& orientation);

    CameraInterfaceStub* getCamera() const { return camera; }
    // Straight through to the camera.
    void setCameraPlacement(const Vec3& position, const Quat& orientation);
    void setCameraFov(f32 degrees);
    void setCameraCell(zym::Cell* cell);
    bool firstFlag() const { return flagA != 0; }
    bool secondFlag() const { return flagB != 0; }

    // The camera stack's view of the object: the camera's cell, place, aim and lens.
    void activateCamera(CameraObject* previous) override;
    zym::Cell* currentCell() const override { return getCell(); }
    Vec3 position() const override;
    Quat orientation() const override { return getOrientation(); }
    f32 fieldOfView() const override;

    CameraInterfaceStub* camera = nullptr; // owned
    WeakObjectRef<fw::GameObjectBase> target;
    u8 active = 0;
    u8 flagA = 0;
    u8 flagB = 0;
    u8 ownListenerPoint = 0;
    int activations = 0;                    // times it became the top of the stack
    CameraObject* previousCamera = nullptr; // not owned; the camera active before the last time
};

// What a target answering listener interface 4 offers: the point the listener is placed at.
class ListenerPoint {
public:
    virtual ~ListenerPoint() = default;
    virtual void getListenerPoint(Vec3& out) = 0;
};
