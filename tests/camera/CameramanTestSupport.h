// What the camera behaviour tests share: a focus point, a camera-man that can lose its camera
// interface or answer a focus of its own, and reads and checks of the camera's pose.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "camera/adapter/CameramanCamera.h"
#include "core/Quat.h"
#include "core/Vector.h"
#include "gameobject/Cameraman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cameratest {

// A focus point as a followed object (or a camera) answers it through interface 4.
class Focus final : public AimTarget {
public:
    void getAimTransform(f32 out[7]) override
    {
        const f32 transform[7] = {at.x, at.y, at.z, 0.0f, 0.0f, 0.0f, 1.0f};
        std::copy(transform, transform + 7, out);
    }
    Vec3 at = {0.0f, 0.0f, 0.0f};
};

// A camera-man that can lose its camera interface, or answer a focus of its own as the
// platformer camera does.
class TestCameraman final : public Cameraman {
public:
    bool queryInterface(s32 id, void*& out) override
    {
        if (noCamera && (id == kInterfaceCamera || id == kInterfacePlacement)) {
            out = nullptr;
            return false;
        }
        if (id == kInterfaceFocus) {
            out = focus;
            return focus != nullptr;
        }
        return Cameraman::queryInterface(id, out);
    }
    bool noCamera = false;
    Focus* focus = nullptr;
};

inline Vec3 positionOf(Cameraman& camera)
{
    Vec3 p;
    camera.getCamera()->getPosition(p);
    return p;
}

inline Quat orientationOf(Cameraman& camera)
{
    Quat q;
    camera.getCamera()->getOrientation(q);
    return q;
}

inline void expectNear(const Vec3& a, const Vec3& b, f32 tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Same rotation: q and -q count as one.
inline void expectSameRotation(const Quat& a, const Quat& b, f32 tolerance = 1e-4f)
{
    const f32 dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(dot, 1.0f, tolerance);
}

} // namespace cameratest
