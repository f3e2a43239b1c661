// The camera of the ice-dragon boss fight (behaviour 66, no script name): every frame it frames
// the dragon and the player together, standing near the dragon on the dragon-to-player line,
// turned about the vertical, and looking at a point between the two. Two tuned camera sets of the
// script table "bossIceDragon", one for the arena floor and one for the ledge, are switched by the
// player's height while the player stands on ground. The pose follows from the two positions
// alone: no collision test against the level is made.
#pragma once

#include "camera/CameraBehaviors.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace fw {
class GameObjectBase;
}

constexpr s32 kBossIceDragonCameraBehavior = 66;

// What the camera needs of the fight, which lives above it: the game's start-up fills both rows.
namespace bossCamera {

// The position of the active dragon's body; false without an active dragon with a body.
using DragonBodyQuery = bool (*)(Vec3& out);
// The player's character; null when the game has none at the moment.
using PlayerQuery = fw::GameObjectBase* (*)();

struct Hooks {
    DragonBodyQuery dragonBody = nullptr;
    PlayerQuery player = nullptr;
};
Hooks& hooks();

} // namespace bossCamera

class BossIceDragonCameraBehavior : public CameraBehavior {
public:
    static constexpr int kSetSize = 12;
    static constexpr s32 kModeFloor = 1;
    static constexpr s32 kModeLedge = 2;
    static constexpr f32 kFieldOfView = 65.0f; // degrees

    // Reads "bossIceDragon", checks the owner (a camera-man with its camera, else the fatal
    // texts), sets the field of view and mode 1, and applies the first pose: the computed one, or
    // the origin with the identity orientation when there is none. While it lives it places the
    // sound listener itself: defaultListenerEnabled is cleared, and set again by the destructor.
    BossIceDragonCameraBehavior(fw::GameObjectBase* owner, BehaviorCommand& command);
    ~BossIceDragonCameraBehavior() override;

    // Leaves the camera where it is without a followed object, a camera or a pose; dt is unused.
    void update(f32 dt) override;

    // Sets the camera's position and orientation; when the camera-man follows an object, also the
    // camera's cell to that object's, and the sound listener at that object's position with the
    // camera's orientation and no velocity.
    void applyPose(const Vec3& position, const Quat& orientation);
    // Switches the set by the player's height while the player stands on ground, then computes
    // the pose with the mode's set; false (out untouched) when there is none.
    bool selectAndCompute(Vec3& position, Quat& orientation);
    // The pose from one set; false without a followed object or an active dragon with a body, and
    // when the two stand one above the other or the camera would stand on its look point.
    bool poseFrom(const f32 (&p)[kSetSize], Vec3& position, Quat& orientation) const;

    f32 ledgeCameraHeight = 0.0f; // the player height at and above which the ledge set is used
    s32 mode = 0;                 // kModeFloor or kModeLedge; 0 only inside construction
    // Each pair is the value at the near and at the far end of the framing range: the near and far
    // horizontal distances of the range, the turn about the vertical (degrees), the distance from
    // the dragon, the height above it, the look point as a fraction of the way to the player, and
    // the look point's height.
    f32 normalCam[kSetSize] = {};
    f32 ledgeCam[kSetSize] = {};
};
