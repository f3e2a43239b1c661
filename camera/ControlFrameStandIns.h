// STAND-IN until the platformer camera keeps its own control-frame lock (its tuning record's
// "lockCtrlStickCamFrame" flag, its lock amount and locked frame, and the per-frame release that
// eases the lock off): the record that camera sets when it cuts, which the pad translators read
// and clear, and the control frame they turn the stick by. Nothing sets the flag until that
// camera exists, so the control frame is the camera's own orientation.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"

struct ControlFrameLock {
    u8 lockCtrlStickCamFrame = 0; // the camera asks the translator to keep the stick's frame
    f32 lockAmount = 0.0f;        // 0 follows the camera, 1 fully on lockedFrame
    Quat lockedFrame = kQuatIdentity;
};

// The one record, made on first use.
ControlFrameLock& controlFrameLock();

// The frame the stick is read in: the camera's orientation while lockAmount is 0, else the
// spherical interpolation from it toward lockedFrame by lockAmount.
Quat controlFrameOrientation(const Quat& cameraOrientation);
