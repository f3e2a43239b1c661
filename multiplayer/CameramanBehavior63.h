// The castle-smash camera (behaviour 63), one per side on a camera-man: fly-in, orbit, hand-over
// and the play views, built from the side's weapon, its "player_%d" markers and its character.
// Only the castle-smash mode makes it (through the behaviour factory) and drives it with setSide
// and setMode. While an instance lives the application leaves the sound listener to it
// (defaultListenerEnabled is cleared); the camera makes no collision test against the level.
#pragma once

#include "camera/CameraBehaviors.h"
#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

#include <cstddef>

class BehaviorCommand;
class Cameraman;
class GOBMultiSmash_Ammo;
struct PadState;
namespace fw {
class GameObjectBase;
}

class CameramanBehavior63 : public BehaviorBase {
public:
    static constexpr s32 kBehaviorId = 63;

    // The camera modes: 1 fly-in, 2 orbit, 3 hand-over (the behaviour moves on to 4 by itself),
    // 4 play, 5 to 7 the alternative views of the view buttons 0, 1 and 4.
    static constexpr s32 kModeFlyIn = 1;
    static constexpr s32 kModeOrbit = 2;
    static constexpr s32 kModeHandOver = 3;
    static constexpr s32 kModePlay = 4;
    static constexpr s32 kModeViewLeft = 5;
    static constexpr s32 kModeViewBack = 6;
    static constexpr s32 kModeViewRight = 7;

    static constexpr f32 kHandOverTime = 0.85f;    // seconds from mode 3 to mode 4
    static constexpr f32 kTargetBlendTime = 0.75f; // seconds of a blend to a new followed object
    static constexpr f32 kNarrowestZoom = 15.0f;   // degrees
    static constexpr f32 kWidestZoom = 45.0f;

    // The "player_%d" marker lookup the poses use (set, index, position, orientation): the
    // castle-smash record's marker sets; tests put their own in its place.
    using MarkerQuery = bool (*)(s32 markerSet, s32 index, Vec3& position, Quat* orientation);
    static MarkerQuery markerQuery;

    // Zero-filled from the process heap; a heap that cannot give the block ends the program with
    // "Out of memory -- allocation of %d bytes failed.".
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Checks the owner (a camera-man with its camera, else the two fatal texts), clears
    // defaultListenerEnabled, sets the lens to zoomFov and mode 1, and applies the fly-in pose, or
    // the origin with the identity orientation when it has none.
    CameramanBehavior63(fw::GameObjectBase* owner, BehaviorCommand& command);
    ~CameramanBehavior63() override; // sets defaultListenerEnabled again

    // Side 0 or 1; the pad of the application player of the same number drives the views.
    void setSide(s32 newSide);
    // Nothing for the current mode; else the camera's pose is captured (when the camera-man has
    // its camera), the mode stored and its clock restarted.
    void setMode(s32 newMode);
    void update(f32 dt) override;

    // Places the camera (and its cell at the followed object's) and the sound listener there.
    void applyPose(const Vec3& position, const Quat& orientation);
    // The side's launched shot with the smallest flight time below 5 s (the first found on equal
    // times); null when none flies.
    static GOBMultiSmash_Ammo* findFlyingAmmo(s32 side);

    // The poses; false (out untouched) without what they are built from.
    bool computeIntroPose(Vec3& position, Quat& orientation) const;
    bool computePlayPose(Vec3& position, Quat& orientation) const;

    s32 mode = 0;               // 1 to 7; 0 only inside construction
    f32 zoomFov = 37.0f;        // degrees, the play lens; the zoom buttons hold it within [15, 45]
    f32 targetBlendTime = 0.0f; // seconds since the followed object changed; 1000 when first seen
    f32 modeTime = 0.0f;        // seconds since the mode changed
    f32 viewBlend = 0.0f;       // weight of the alternative views, 0 to 1
    // The followed object seen last frame: a weak reference, so a deleted weapon reads as another
    // object (trackedSeen stays set) rather than as the first one.
    WeakObjectRef<fw::GameObjectBase> trackedTarget;
    bool trackedSeen = false;
    Vec3 trackedPosition = {0.0f, 0.0f, 0.0f};
    Quat trackedOrientation = kQuatIdentity;
    Vec3 capturedPosition = {0.0f, 0.0f, 0.0f}; // the camera's pose at the last mode change
    Quat capturedOrientation = kQuatIdentity;
    Cameraman* cameraman = nullptr; // the owner; not owned
    s32 side = 0;
    s32 playerIndex = 0; // always equal to side

private:
    void trackFollowedObject(fw::GameObjectBase& followed, f32 dt);
    void updateFieldOfView(const PadState& pad, f32 dt);
    void updateModeChange(const PadState& pad, f32 dt);
};
