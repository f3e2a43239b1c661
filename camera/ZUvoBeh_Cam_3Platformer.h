// The platformer camera's follow behaviour (id 30, "Cam_3Platformer"): keeps a heading, a pitch and
// a distance behind the camera's target, turns on two pad buttons, swings away from walls that
// side probes find, pulls in when the line from the target is blocked and springs back out, and
// places the camera through its camera interface. Scripts reach it through the platformer
// camera's forwarded properties ("reset", "softReset", "heading", "pitch", "followDistance", ...).
#pragma once

#include "camera/CameraBehaviors.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Vector.h"

class I_CAMERA;

class ZUvoBeh_Cam_3Platformer : public CameraBasicFollow, public PlatformerCameraControl {
public:
    ZUvoBeh_Cam_3Platformer(fw::GameObjectBase* owner, BehaviorCommand& command);
    // Writes desiredDistance and the pitch back to the camera object and unhooks its control.
    ~ZUvoBeh_Cam_3Platformer() override;

    static const fw::RTTI& classRecord(); // "ZUvoBeh_Cam_3Platformer", no parent
    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }

    void onFirstUpdate() override; // adopts the camera's current pose
    void update(f32 dt) override;
    virtual void onStart(); // adopts the camera's current pose; run as the behaviour starts

    virtual void updateAngles(f32 dt);
    virtual void avoidObstacles(f32 dt);
    virtual void pullIn(f32 dt);
    virtual bool isSideClear(f32 dt);
    virtual void followWhileInactive(f32 dt);
    virtual void takeResetRequest();

    void message(const char* name) override;
    void setProp(const char* name, f32 value) override;

    Vec3 computeTargetPoint();
    // The camera's camera and its placement part; the constructor checked the first.
    I_CAMERA& camera() const;
    Vec3 cameraPosition() const;
    Quat cameraOrientation() const;
    // Distance and rest pitch from the camera, the tuning or the camera object's saved framing.
    // False, leaving them for a later frame, while there is no usable target.
    bool setUpFraming();
    // A ray of the camera collision filter through the game's physics world; false without a hit
    // or a world. A zero-length ray hits nothing.
    static bool castCameraRay(const Vec3& from, const Vec3& to, Vec3& hitPoint);
    s32 cameraTurnInput() const; // -1, 0 or +1 from pad buttons 8 and 9
    void placeSmoothly(f32 dt);
    void snapToTarget();

    // The camera object; null when the behaviour runs on a plain camera-man, which has none of
    // the platformer camera's fields.
    ZUvoCam_3Platformer* platformer = nullptr;
    // The same object, read null once it is being destroyed (its behaviours go after its own
    // fields), so the destructor's write-back never reaches a camera object that is gone.
    WeakObjectRef<fw::GameObjectBase> platformerAlive;

    // CameraBasicFollow::pitch is the pitch the camera is placed with (placementPitch).
    f32 restPitch = 0.0f;
    f32 desiredDistance = 0.0f;
    f32 goalDistance = 0.0f;
    f32 currentPitch = 0.0f; // radians, negative looks down
    f32 heading = 0.0f;
    f32 actualDistance = 0.0f;
    f32 pullSpeed = 0.0f; // "leashSpeed" at construction
    u8 resetPending = 0;
    u8 softResetPending = 0;
    f32 verticalOffset = 0.0f;
    s32 leftProbeHits = 0;
    s32 rightProbeHits = 0;
    f32 noHitTime = 0.0f;
    f32 sideClearTime = 0.0f;
    // Set until a first update with a target has set up the distance and the rest pitch.
    u8 framingPending = 1;
};
