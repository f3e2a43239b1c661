// The platformer camera's tuning: one record for the whole program, filled with its defaults at
// start, changed by the script function "cSetCameraData" (camera/CameraScript.h) and, for its
// game-flow part, by the game-play state each frame. Angles are radians here; the script's angle
// keys are degrees. Every platformer camera reads the same record.
#pragma once

#include "core/Quat.h"
#include "core/Tween.h"
#include "core/Types.h"
#include "core/Vector.h"

struct CameraData {
    f32 rotSpeedFactor;   // the resting value of rotationSpeedScale
    f32 pitchDefault;     // the follow camera's starting pitch
    f32 pitchSpeed;       // stored only
    f32 pitchReturnSpeed; // radians per second back to the rest pitch
    f32 rotationSpeed;    // radians per second of turn input
    f32 pitchMin;
    f32 pitchMax;
    f32 followDistance;       // the follow camera's starting distance
    f32 distanceToStartAlpha; // stored only
    f32 lookAheadOfTargDst;   // the length of the look-ahead offset
    f32 framingScale;         // game flow: multiplies lookAheadOfTargDst
    f32 lookOffsetRate;       // game flow: the smoothing rate of lookOffset
    f32 focusDrop;            // game flow: height taken off the look point
    f32 leashSpeed;           // the distance spring's speed
    f32 maxTargetZ;
    f32 minTargetZ;
    f32 combatOffsetMagnitude; // stored only
    f32 lagFactor;             // stored only
    f32 maxOneFrameDeltaV;     // stored only
    s32 rayCasts;              // the follow camera's obstacle probes
    f32 rayCastSpacing;
    f32 obstacleAdjust;
    f32 correctionThreshold; // the marker swing waits while the camera is closer
    f32 baseCorrectionExponent;
    u8 framingOverride;       // game flow: the marker and rail cameras aim at the target
    u8 lockCtrlStickCamFrame; // the stick's control frame is locked
    f32 lockAmount;           // 0 follows the camera, 1 fully on lockedFrame
    Quat lockedFrame;
    Vec3 lookOffset; // the smoothed look-ahead offset added to the focus point
    Vec3 lookOffsetGoal;
    FloatTween rotationSpeedScale; // multiplies the rail camera's turn rate

    // Every field at its default; rotationSpeedScale at rest on rotSpeedFactor.
    static CameraData defaults();
};

// The one record.
CameraData& cameraData();

// What the game flow resets when a level's play starts: lookAheadOfTargDst 0, framingScale 1,
// lookOffsetRate 1, focusDrop 0, framingOverride 0. The rest keeps what scripts set.
void resetCameraFraming();

// The frame the pad translators turn the stick by: the camera's orientation while lockAmount is
// 0, else the spherical interpolation from it toward lockedFrame by lockAmount.
Quat controlFrameOrientation(const Quat& cameraOrientation);
