/*
 * Holds the one shared control-frame lock and blends the camera's orientation toward its locked
 * frame by the lock amount.
 */
#include "camera/ControlFrameStandIns.h"

ControlFrameLock& controlFrameLock()
{
    static ControlFrameLock lock;
    return lock;
}

Quat controlFrameOrientation(const Quat& cameraOrientation)
{
    const ControlFrameLock& lock = controlFrameLock();
    if (lock.lockAmount == 0.0f)
        return cameraOrientation;
    Quat frame;
    quatSlerp(frame, cameraOrientation, lock.lockedFrame, lock.lockAmount);
    return frame;
}
