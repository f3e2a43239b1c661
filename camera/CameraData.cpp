/*
 * Holds the one tuning record that the platformer cameras share, and derives the stick's control
 * frame from it. The record is built from defaults on first use; later changes go straight into it
 * through the reference cameraData returns, so each reader sees them at its next read.
 */
#include "camera/CameraData.h"

#include <cstring>

namespace {

constexpr f32 kDegToRad = 0.017453292f;

// 937.49994: the single-precision value of bit pattern 0x446A5FFF.
f32 maxOneFrameDeltaVDefault()
{
    const u32 bits = 0x446A5FFFu;
    f32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

CameraData CameraData::defaults()
{
    CameraData data{};
    data.rotSpeedFactor = 1.0f;
    data.pitchDefault = -15.0f * kDegToRad;
    data.pitchSpeed = 180.0f * kDegToRad;
    data.pitchReturnSpeed = 36.0f * kDegToRad;
    data.rotationSpeed = 180.0f * kDegToRad;
    data.pitchMin = -70.0f * kDegToRad;
    data.pitchMax = 0.0f;
    data.followDistance = 7.0f;
    data.distanceToStartAlpha = 2.0f;
    data.lookAheadOfTargDst = 0.0f;
    data.framingScale = 1.0f;
    data.lookOffsetRate = 1.0f;
    data.focusDrop = 0.0f;
    data.leashSpeed = 10.0f;
    data.maxTargetZ = 1.0f;
    data.minTargetZ = 0.0f;
    data.combatOffsetMagnitude = 30.0f;
    data.lagFactor = 0.2f;
    data.maxOneFrameDeltaV = maxOneFrameDeltaVDefault();
    data.rayCasts = 5;
    data.rayCastSpacing = 0.5f;
    data.obstacleAdjust = 10.0f * kDegToRad;
    data.correctionThreshold = 2.0f;
    data.baseCorrectionExponent = 1.5f;
    data.framingOverride = 0;
    data.lockCtrlStickCamFrame = 0;
    data.lockAmount = 0.0f;
    data.lockedFrame = kQuatIdentity;
    data.lookOffset = {0.0f, 0.0f, 0.0f};
    data.lookOffsetGoal = {0.0f, 0.0f, 0.0f};
    // Has to follow the assignment of rotSpeedFactor, whose value it reads as the tween's resting
    // value.
    Tween::setFloat(data.rotationSpeedScale, data.rotSpeedFactor);
    return data;
}

CameraData& cameraData()
{
    // Built on the first call, so code that runs during static initialisation can already use it.
    static CameraData data = CameraData::defaults();
    return data;
}

// The smoothed lookOffset and its goal are not touched, so an offset already built up survives
// this call.
void resetCameraFraming()
{
    CameraData& data = cameraData();
    data.lookAheadOfTargDst = 0.0f;
    data.framingScale = 1.0f;
    data.lookOffsetRate = 1.0f;
    data.focusDrop = 0.0f;
    data.framingOverride = 0;
}

Quat controlFrameOrientation(const Quat& cameraOrientation)
{
    const CameraData& data = cameraData();
    // Unlocked, the camera's own orientation goes back unchanged and lockedFrame is not read. With
    // lockAmount 0.25 the result lies a quarter of the way to lockedFrame.
    if (data.lockAmount == 0.0f)
        return cameraOrientation;
    Quat frame;
    quatSlerp(frame, cameraOrientation, data.lockedFrame, data.lockAmount);
    return frame;
}
