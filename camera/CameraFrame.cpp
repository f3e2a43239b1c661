/*
 * Stores the last frame a camera handed over and reads position and orientation back from its
 * matrix rows. Scale is divided out of a copy, so the stored frame stays as it was set.
 */
#include "camera/CameraFrame.h"

#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"

#include <cmath>
#include <cstring>

bool CameraFrame::setFrame(const FrameDescription& description)
{
    tag = description.tag;
    std::memcpy(frame.m, description.matrix, sizeof frame.m);
    extra = description.extra;
    return true;
}

void CameraFrame::getOrientation(Quat& out) const
{
    Matrix44 unit = frame;
    for (int r = 0; r < 3; ++r) {
        f32* row = unit.m[r];
        const f32 length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2] + row[3] * row[3]);
        if (length != 0.0f)
            for (int c = 0; c < 4; ++c)
                row[c] /= length;
    }
    quatFromMatrix(out, unit);
}

void CameraFrame::getPosition(Vec3& out) const
{
    out = frame.row(3);
}

bool isManagedObject(const fw::GameObjectBase* object)
{
    if (!object || object->typeId != -1)
        return false;
    // Comparing the pointer as well rejects an object whose id the manager resolves to a different
    // one.
    return GameObjectManager::instance().findObject(object->objectId) == object;
}
