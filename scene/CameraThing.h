// The camera as the world sees it: a small scene object with an eye position, an orientation, a
// field of view and a cell, standing in the world tree as a cube around its position. The camera
// interface of a camera-man owns one and moves it; the render hook, the cell lookup and the
// transform nodes read it through the camera stack. Main thread only.
#pragma once

#include "scene/Thing.h"

namespace zym {

class CameraThing : public Thing {
public:
    // Enters the game instance's world tree (none without a game instance).
    CameraThing();
    // Enters the tree given (null: none).
    explicit CameraThing(AabbTree* tree);
    ~CameraThing() override = default;

    // The half size of the cube the object stands in the tree with, the same for every camera.
    static f32 boxHalfSize();

    // Point rotated by the orientation, plus the centre; and back.
    void localToWorld(Vec3& out, const Vec3& point) const override;
    void worldToLocal(Vec3& out, const Vec3& point) const override;
    void getCenter(Vec3& out) const override; // the eye position
    void getOrientation(Quat& out) const override;

    virtual f32 getFov() const; // degrees
    virtual f32 getSecondLens() const;
    virtual void getEyePosition(Vec3& out) const;
    virtual void setOrientation(const Quat& value);
    // Queries and a hook of the camera family that a plain camera answers with false and nothing.
    virtual bool reservedQuery0() const;
    virtual bool reservedQuery1() const;
    virtual void reservedHook(void* argument);

    // Moves to the position keeping the current cell, sets eye and orientation, updates the bounds.
    void setPlacement(const Vec3& to, const Quat& rotation);
    // The same, the new cell traced through the portals from the current one along the way there
    // (none without a current cell).
    void setPlacementTraced(const Vec3& to, const Quat& rotation);
    void setFov(f32 degrees) { fov = degrees; }
    void setSecondLens(f32 value) { secondLens = value; }
    // The tree's box becomes the cube of the half size around the position.
    void updateBounds();

    Vec3 eyePosition = {0.0f, 0.0f, 0.0f};
    Quat orientation = kQuatIdentity;
    f32 fov = 70.0f; // degrees
    f32 secondLens = 1.0f;
    u8 flagByte = 0;
};

} // namespace zym
