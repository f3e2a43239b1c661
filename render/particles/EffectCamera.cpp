/*
 * Answers camera questions through one installed query, and reads the camera's axes as rows 0 and
 * 2 of the matrix built from its orientation, which is rebuilt on each call.
 */
#include "render/particles/EffectCamera.h"

#include "core/Matrix.h"

namespace {

EffectCameraQuery g_query = nullptr;

Matrix44 axesOf(const Quat& orientation)
{
    Matrix44 axes;
    mat44FromQuat(axes, orientation);
    return axes;
}

} // namespace

Vec3 EffectCamera::xAxis() const
{
    return axesOf(orientation).row(0);
}

Vec3 EffectCamera::zAxis() const
{
    return axesOf(orientation).row(2);
}

void setEffectCameraQuery(EffectCameraQuery query)
{
    g_query = query;
}

EffectCameraQuery effectCameraQuery()
{
    return g_query;
}

bool currentEffectCamera(EffectCamera& camera)
{
    return g_query && g_query(camera);
}
