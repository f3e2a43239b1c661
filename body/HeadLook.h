// Turns a character's head towards a point after the body's pose has been evaluated: the neck bone
// (or the head bone when there is no neck) is rotated by a limited yaw and pitch that fade in and
// out, and the face bones are carried along. Looking starts near and in front of the character
// and is kept over a slightly larger distance and angle. Main thread only.
#pragma once

#include "core/Vector.h"

class Critter;
struct BonePose;

struct HeadLookSettings {
    f32 lookAngle;        // radians: the largest angle at which looking starts
    f32 keepLookAngle;    // radians: the largest angle at which looking continues
    f32 lookDistance;     // the largest distance at which looking starts
    f32 keepLookDistance; // the largest distance at which looking continues
    f32 reservedAngle1;   // radians; kept, not read
    f32 reservedAngle2;   // radians; kept, not read
    f32 blendTime;        // seconds to fade the look fully in or out
};

class HeadLook {
public:
    // The bones are those of the critter's primary body instance, found once here.
    HeadLook(const HeadLookSettings& settings, Critter* critter);
    virtual ~HeadLook() = default;
    HeadLook(const HeadLook&) = delete;
    HeadLook& operator=(const HeadLook&) = delete;

    // Once per frame, after the critter's pose for the frame is computed. dt in seconds. Nothing
    // changes while the game is paused or when the body has neither a neck nor a head.
    void update(const Vec3& target, f32 dt);

    HeadLookSettings settings;
    Critter* critter; // not owned
    f32 lookDistanceSq;
    f32 keepLookDistanceSq;
    bool enabled = true;     // its owner leaves it off until asked to look again
    bool looking = false;    // the target was accepted at the last update
    bool snapPending = true; // the smoothed target has not been placed yet
    // The rows of the neck's inverse bind rotation that lie mostly along Y, X and Z.
    int yRow = 0;
    int xRow = 0;
    int zRow = 0;
    BonePose* neckBone = nullptr; // null disables the controller
    BonePose* jawBone = nullptr;  // each face bone may be null
    BonePose* blinkBone = nullptr;
    BonePose* browBone = nullptr;
    Vec3 smoothedTarget = {0.0f, 0.0f, 0.0f};
    f32 blend = 0.0f; // 0 to 1

private:
    void rotateNeck(const Vec3& forward, const Vec3& yawTarget, f32 yawWeighted, f32 pitchWeighted);
    void carryFaceBones();
};
