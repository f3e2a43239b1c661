// The camera-man's camera behaviours: an orbiting follow camera, two that turn the camera toward
// its target, a timed move, a free-fly camera on the first pad, a first-person camera on the
// player's neck bone, and the two switches of where the sound listener stands. Each is started on
// a camera-man by behaviour id (the camera-man makes them through cameraBehaviors::make) and moves
// the camera only through its camera interface. CameraBasicFollow and CameraTrackTarget are also
// the bases of the platformer camera's behaviours.
#pragma once

#include "core/Quat.h"
#include "core/String.h"
#include "core/Tween.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"

class Cameraman;
class BehaviorCommand;
class ZUvoCritter;
namespace fw {
class GameObjectBase;
}

// The behaviour ids and their script names.
constexpr s32 kCameraBasicFollowBehavior = 1; // "CameraBasicFollow"
constexpr s32 kCameraTrackTargetBehavior = 2; // "CameraTrackTarget"
constexpr s32 kCameraAimAtTargetBehavior = 3; // "CameraAimAtTarget"
constexpr s32 kCameraMoveBehavior = 4;        // "CameraMove"
constexpr s32 kCameramanFreeBehavior = 5;     // "CameramanFree"
constexpr s32 kCameraFirstPersonBehavior = 7; // "CameraFirstPerson"
constexpr s32 kListenFromCameraBehavior = 19; // "ListenFromCamera"
constexpr s32 kListenFromTargetBehavior = 20; // "ListenFromTarget"

// The follow distance of CameraBasicFollow: 5.0 at start, set by the option "camera/basic
// follow/distance from target".
extern f32 cameraDistanceFromTarget;
// 5.0, 7.5, 10.0, 15.0 or 35.0 for the values 0 to 4; 5.0 for any other value.
void setFollowDistanceFromOption(s32 value);

// What every camera behaviour holds: its camera-man, checked at construction (kind 1, else the
// fatal-error routine with "This behavior only works with a Cameraman game object").
class CameraBehavior : public BehaviorBase {
public:
    CameraBehavior(fw::GameObjectBase* owner, BehaviorCommand& command);

    Cameraman* cameraman; // the owner; never null
};

// Orbits the target at cameraDistanceFromTarget; the right stick turns it.
class CameraBasicFollow : public CameraBehavior {
public:
    // Also checks the camera interface (fatal "Cameraman control must implement I_CAMERA"); the
    // camera's field of view becomes 60.
    CameraBasicFollow(fw::GameObjectBase* owner, BehaviorCommand& command);
    void update(f32 dt) override;

    f32 pitch;   // radians; -30 degrees at construction
    Vec3 offset; // camera position minus target position after the last tick
};

// Faces the camera-man's focus, or its target.
class CameraTrackTarget : public CameraBehavior {
public:
    CameraTrackTarget(fw::GameObjectBase* owner, BehaviorCommand& command); // the two checks
    void update(f32 dt) override;
};

// Aims at the focus, or the target; a command's object value becomes the camera-man's target.
class CameraAimAtTarget : public CameraBehavior {
public:
    CameraAimAtTarget(fw::GameObjectBase* owner, BehaviorCommand& command);
    void update(f32 dt) override;
};

// A timed, eased move to a point and an orientation; finishes when both tweens end.
class CameraMove : public CameraBehavior {
public:
    CameraMove(fw::GameObjectBase* owner, BehaviorCommand& command);
    void update(f32 dt) override;

    VecTween positionTween;
    QuatTween orientationTween;
};

// Flies on the first pad: left stick and third axis move, right stick turns, zoom on the third x.
class CameramanFree : public CameraBehavior {
public:
    CameramanFree(fw::GameObjectBase* owner, BehaviorCommand& command);
    void update(f32 dt) override;
};

// Sits on the first player's neck bone, looking where the player looks.
class CameraFirstPerson : public CameraBehavior {
public:
    CameraFirstPerson(fw::GameObjectBase* owner, BehaviorCommand& command);
    void update(f32 dt) override;

    f32 fov = 70.0f;                     // degrees
    FixedString<64> bone;                // "Bip01_Neck" unless "cameraInfo" names another
    const ZUvoCritter* player = nullptr; // the character body last seen
    s32 boneHandle = -1;                 // bone's index in that body's primary instance; -1 none
    Vec3 lastTargetPosition = {0.0f, 0.0f, 0.0f};
};

// Sets the camera-man's listen-from-camera flag and finishes at once.
class ListenFromCamera : public CameraBehavior {
public:
    ListenFromCamera(fw::GameObjectBase* owner, BehaviorCommand& command);
};

// Clears it and finishes at once.
class ListenFromTarget : public CameraBehavior {
public:
    ListenFromTarget(fw::GameObjectBase* owner, BehaviorCommand& command);
};

namespace cameraBehaviors {

// The behaviour of one of the camera-man's own ids; null for another id.
BehaviorBase* make(Cameraman& owner, BehaviorCommand& command);
// At start-up: the camera-man's maker, the registry's entries for ids 1 and 2, and the
// platformer camera's behaviours and object type and the boss camera linked in.
void install();

} // namespace cameraBehaviors
