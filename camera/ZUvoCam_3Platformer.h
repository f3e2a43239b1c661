// The third-person platformer camera: the camera-man of normal play (game-object type 5,
// "ZUvoCam_3Platformer"). Its motion comes from the platformer camera behaviours: the follow
// camera (30) while nothing else runs, the marker and rail transitions (31 to 34) and the timed
// move (4) when scripts ask. It adds target switching with a blended turn, the look-ahead offset,
// the locked control frame of the pad translators, and the forwarding of script properties to the
// follow camera. Its target is the camera-man's target.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "gameobject/Cameraman.h"

// The control interface of the running follow camera, which the platformer camera forwards
// script messages and properties to.
class PlatformerCameraControl {
public:
    virtual void message(const char* name) = 0;            // "reset", "softReset"
    virtual void setProp(const char* name, f32 value) = 0; // "heading", "pitch", ...

protected:
    ~PlatformerCameraControl() = default;
};

// The platformer camera's behaviour ids.
constexpr s32 kPlatformerFollowBehavior = 30; // "Cam_3Platformer"
constexpr s32 kCameraToPointBehavior = 31;    // "Camera_ToPoint_ZUvo"
constexpr s32 kCameraToRailBehavior = 32;     // "Camera_ToRail_ZUvo"
constexpr s32 kCameraDoOrientBehavior = 33;   // "Camera_DoOrient_ZUvo"
constexpr s32 kCameraTravelRailBehavior = 34; // "Camera_TravelDownRail_ZUvo"

class ZUvoCam_3Platformer : public Cameraman {
public:
    static constexpr s32 kTypeId = 5;
    static constexpr s32 kKindPlatformer = 8; // the kind test that tells it from a plain camera-man

    ZUvoCam_3Platformer();
    ~ZUvoCam_3Platformer() override;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record); // type 5's factory
    static ZUvoCam_3Platformer* of(fw::GameObjectBase* object);              // kind 8, or null
    static ZUvoCam_3Platformer* fromCamera(CameraObject* camera);

    // Kinds 0, 1 and 8 answer the object.
    bool getInterface(s32 interfaceId, void*& out) override;
    // Interface 4 (the focus) is the target's, when there is one; the rest the camera-man's.
    bool queryInterface(s32 interfaceId, void*& out) override;
    // Message 13 moves the camera into the message's cell and is consumed.
    bool handleMessage(const ObjectMessage& message) override;
    const char* getTypeName() const override { return "ZUvoCam_3Platformer"; }
    void update(f32 dt) override;
    // Ids 31 to 34 first stop every running 31, 32, 33, 4 and 34; the rest as the camera-man.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    // "lookAheadOfTargDst" and "lockCtrlStickCamFrame" here; any other name to the follow camera.
    // Always true.
    virtual bool setProperty(const char* name, f32 value);
    virtual void snapToDefault() {} // nothing in this class

    // Starts the follow camera (with keepFraming) when none runs, then hands it the property.
    void forwardProperty(const char* name, f32 value);
    // A new target: snapped to at once for time 0, else turned to with a blend of that length.
    void setTarget(fw::GameObjectBase* object, f32 transitionTime);
    // The level's named object; an empty or unknown name brings the previous target back.
    void setTargetByName(const char* name, f32 transitionTime);
    // The frame the pad translators read the stick in.
    Quat controlFrameOrientation() const;
    // Stops every running 31, 32, 33, 4 and 34.
    void stopTransitions();

    WeakObjectRef<fw::GameObjectBase> previousTarget;
    PlatformerCameraControl* activeFollowProperties = nullptr; // the running follow camera's
    u8 keepFraming = 0;  // the follow camera restores savedPitch and savedFollowDistance
    u8 resetRequest = 0; // the next update stops the transitional behaviours
    f32 savedPitch = 0.0f;
    f32 savedFollowDistance = 0.0f;
    u8 snapRequest = 0; // the follow camera takes it as a hard reset

private:
    void updateControlFrameLock(f32 dt);
    void snapToTarget();
};
