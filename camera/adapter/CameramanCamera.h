// The camera-man's camera: the adapter between a camera-man game object and the camera scene
// object it owns. The camera behaviours move the camera only through `I_CAMERA`; the warp moves
// it through the same interface, and the placement part (`CameraPlacement`) sets position and
// orientation together, the new cell found by walking the portals from the old one.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace fw {
class GameObjectBase;
}
namespace zym {
class Cell;
class CameraThing;
} // namespace zym

// Position and orientation in one step.
class CameraPlacementBase {
public:
    virtual ~CameraPlacementBase() = default;
    virtual void setPositionAndOrientation(const Vec3& position, const Quat& orientation) = 0;
};

class CameraPlacement : public CameraPlacementBase {};

// The camera interface of a camera-man (its interface 3).
class I_CAMERA {
public:
    // Moves to the position, changes the cell when the given one (null included) differs, and
    // stores position and orientation.
    virtual void setPlacement(const Vec3& position, const Quat& orientation, zym::Cell* cell) = 0;
    virtual ~I_CAMERA() = default;
    // The new cell walked through the portals from the old position (none without a cell).
    virtual void setPosition(const Vec3& position) = 0;
    virtual void setOrientation(const Quat& orientation) = 0; // keeps position and cell
    virtual void setFieldOfView(f32 degrees) = 0;
    virtual void setViewValue(f32 value) = 0;
    virtual void setCell(zym::Cell* cell) = 0;     // keeps position and orientation
    virtual void getPosition(Vec3& out) const = 0; // the eye
    virtual void getOrientation(Quat& out) const = 0;
    virtual f32 getFieldOfView() const = 0; // degrees
    virtual f32 getViewValue() const = 0;
    // A point of the camera's own frame in world space: turned by the orientation, plus the eye.
    virtual void transform(Vec3& out, const Vec3& point) const = 0;
    virtual zym::Cell* getCell() const = 0; // null for none
};

class CameramanCamera final : public I_CAMERA, public CameraPlacement {
public:
    // Makes the camera scene object, in the game instance's world tree when there is one.
    explicit CameramanCamera(fw::GameObjectBase* owner);
    ~CameramanCamera() override; // the scene object goes with the adapter
    CameramanCamera(const CameramanCamera&) = delete;
    CameramanCamera& operator=(const CameramanCamera&) = delete;

    void setPlacement(const Vec3& position, const Quat& orientation, zym::Cell* cell) override;
    void setPosition(const Vec3& position) override;
    void setOrientation(const Quat& orientation) override;
    void setFieldOfView(f32 degrees) override;
    void setViewValue(f32 value) override;
    void setCell(zym::Cell* cell) override;
    void getPosition(Vec3& out) const override;
    void getOrientation(Quat& out) const override;
    f32 getFieldOfView() const override;
    f32 getViewValue() const override;
    void transform(Vec3& out, const Vec3& point) const override;
    zym::Cell* getCell() const override;

    void setPositionAndOrientation(const Vec3& position, const Quat& orientation) override;

    u32 getWord() const { return word; }
    void setWord(u32 value) { word = value; }
    fw::GameObjectBase* getOwner() const { return owner; }
    zym::CameraThing& sceneObject() const { return *thing; }

private:
    u32 word = 0;
    fw::GameObjectBase* owner; // not owned
    zym::CameraThing* thing;   // owned
};
