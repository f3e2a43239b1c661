// The world frame of a camera: the camera classes derive from it and hand it their frame every
// frame; the rest of the game reads the camera's position and orientation from it. Beside it,
// isManagedObject, which tells the game-object manager's own objects from any other object.
#pragma once

#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace fw {
class GameObjectBase;
}

// A frame as the cameras describe it: a word, the 4 x 4 matrix by rows (x, y, z axes, then the
// translation), a word.
struct FrameDescription {
    u32 tag;
    const f32* matrix; // 16 floats
    u32 extra;
};

class CameraFrame {
public:
    CameraFrame() = default;
    CameraFrame(const CameraFrame&) = delete;
    CameraFrame& operator=(const CameraFrame&) = delete;
    virtual ~CameraFrame() = default;

    // Keeps the description's words and a copy of its matrix; always true.
    virtual bool setFrame(const FrameDescription& description);
    virtual bool isOverriding() const { return false; }
    virtual void onFrameHook() {} // nothing in the base
    // The rotation of the axis rows, each made unit length first (a zero row stays zero).
    virtual void getOrientation(Quat& out) const;
    virtual void getPosition(Vec3& out) const; // the translation row

    u32 tag = 0; // first word of the last description
    Matrix44 frame{};
    u32 extra = 0; // third word of the last description
};

// False for no object; true when the object has no type of its own (type id -1) and the game-object
// manager finds it by its id.
bool isManagedObject(const fw::GameObjectBase* object);
