// The game object that carries a camera: no location, appearance or properties of its own; its
// position, orientation and cell are its camera's, and camera behaviours steer it through the
// camera interface. While it exists it is on the game instance's camera stack, whose top is the
// active camera-man, and the sound listener is placed from the top one. Game-object type 1,
// "Cameraman".
#pragma once

#include "core/IntrusiveList.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectInitData.h"
#include "scene/CameraStack.h"

class BehaviorBase;
class BehaviorCommand;
class CameramanCamera;
class I_CAMERA;

class Cameraman : public fw::GameObjectBase, public CameraObject {
public:
    static constexpr s32 kTypeId = 1;
    // The kind test's numbers: 1 answers a camera-man (0 any object).
    static constexpr s32 kKindCameraman = 1;
    // Interfaces: 0 and 3 the camera, 1 its placement part, 4 the focus of the followed object
    // (answered by the cameras that have one).
    static constexpr s32 kInterfacePlacement = 0;
    static constexpr s32 kInterfaceCameraPlacement = 1;
    static constexpr s32 kInterfaceCamera = 3;
    static constexpr s32 kInterfaceFocus = 4;

    // Makes the camera behaviours of the ids the camera-man serves itself (1 to 5, 7, 19 and 20);
    // the camera code installs it at start-up. Null: no behaviour.
    using BehaviorMaker = BehaviorBase* (*)(Cameraman& owner, BehaviorCommand& command);
    static void setBehaviorMaker(BehaviorMaker maker);
    static BehaviorMaker behaviorMaker();
    static bool isOwnBehavior(s32 id); // 1 to 5, 7, 19 and 20

    // A camera of its own, group 1 of the manager (unless queued for deletion), then activate.
    Cameraman();
    // deactivate, then the camera and the target go.
    ~Cameraman() override;

    // The factory's create function of type 1; the record is not read.
    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    static int destroyedCount(); // how many have been destroyed, for tests

    // The object as a camera-man (kind 1), or null.
    static Cameraman* of(fw::GameObjectBase* object);
    // The camera stack's camera as a camera-man, or null for another camera or none.
    static Cameraman* fromCamera(CameraObject* camera);

    // The query hooks keep the root answers: none answered, the object answers itself.

    bool getInterface(s32 interfaceId, void*& out) override;   // kinds 0 and 1: the object
    bool queryInterface(s32 interfaceId, void*& out) override; // 0 and 3: the camera; 1: its placement
    Quat getOrientation() const override;
    zym::Cell* getCell() const override;
    bool handleMessage(const ObjectMessage&) override { return false; }
    const char* getTypeName() const override { return "Cameraman"; }
    void getPosition(Vec3& out) const override;
    bool queryPath(s32 a, s32 b, const Vec3& point, u32& out) const override;

    // The camera behaviours from the installed maker, the warp from its pool, every other id
    // down the root chain.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    // Pushes the object on the camera stack; it is active from then on.
    virtual void activate();
    // When active: off the camera stack, and no longer active.
    virtual void deactivate();
    virtual void onHook(s32 /*value*/) {}

    fw::GameObjectBase* getTarget() const { return target.target(); }
    void setTarget(fw::GameObjectBase* object) { target.set(object); }
    // What the object answers as interface 4, the focus of the followed object: a plain
    // camera-man answers none. False, out untouched, without one.
    bool getFocus(Vec3& position, Quat& orientation);
    // Where the sound listener goes: the focus while the listen-from-camera flag is clear and
    // the target has one; otherwise the camera. The orientation is the camera's.
    void getListenerTransform(Vec3& position, Quat& orientation);

    I_CAMERA* getCamera() const;
    CameramanCamera* getAdapter() const { return camera; }

    // The camera stack's view of the object: the camera's cell, place, aim and lens; its scene
    // position is the listener point.
    void activateCamera(CameraObject* previous) override;
    zym::Cell* currentCell() const override { return getCell(); }
    Vec3 position() const override;
    Vec3 scenePosition() const override;
    Quat orientation() const override { return getOrientation(); }
    f32 fieldOfView() const override;
    fw::GameObjectBase* cameraGameObject() override { return this; }

    CameramanCamera* camera = nullptr; // owned
    WeakObjectRef<fw::GameObjectBase> target;
    u8 active = 0;
    u8 menuFlag = 0; // the developer menu is over this free camera; cleared as the menu closes into it
    u8 listenFromCamera = 0;                // the listener stands at the camera, not at the target's focus
    int activations = 0;                    // times it became the top of the stack
    CameraObject* previousCamera = nullptr; // not owned; the camera active before the last time
};
