/*
 * Turns a plane trigger's placement box into two thin phantom volumes, one at each X face, and
 * tells them apart for the trigger. createSideVolumes fills both slots or neither, update polls
 * what exists, and sideOf matches by address.
 */
#include "world/TriggerPlaneSideVolumes.h"

#include <cmath>

namespace {

f32 rowLength(const Matrix44& m, int r)
{
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2] +
                     m.m[r][3] * m.m[r][3]);
}

} // namespace

bool TriggerPlaneSideVolumes::sideMatrix(Matrix44& out, const Matrix44& placement, int side)
{
    const Vec3 x = placement.row(0);
    const f32 length = vec3Length(x);
    if (!(length > 0.0f))
        return false;
    const Vec3 unit = x * (1.0f / length);
    // For an X row of (4, 0, 0) this is 2 - 0.1 = 1.9 along X, so the slabs are centred 1.9 to
    // either side of the box's middle.
    const Vec3 offset = x * 0.5f - unit * kSlabThickness;
    out = placement;
    out.setRow(0, unit * kSlabThickness);
    out.m[0][3] = 0.0f;
    out.setRow(3, side == 0 ? placement.row(3) + offset : placement.row(3) - offset);
    return true;
}

void TriggerPlaneSideVolumes::createSideVolumes(const Matrix44& placement, PhantomVolumeUser* user,
                                                PhysicsWorld* world)
{
    for (int side = 0; side < kSides; ++side) {
        volumes[side].reset();
        sideScale[side] = {0.0f, 0.0f, 0.0f};
    }
    Matrix44 slab;
    // Success depends on the X row alone, so this one trial covers both sides and the loop need
    // not test the result again.
    if (!sideMatrix(slab, placement, 0))
        return;
    for (int side = 0; side < kSides; ++side) {
        volumes[side] = std::make_unique<PhantomVolume>(world);
        sideMatrix(slab, placement, side);
        sideScale[side] = {rowLength(slab, 0), rowLength(slab, 1), rowLength(slab, 2)};
        volumes[side]->build({TRIGGER_SHAPE_BOX, &slab, user});
    }
}

void TriggerPlaneSideVolumes::update(f32 dt)
{
    for (const std::unique_ptr<PhantomVolume>& volume : volumes)
        if (volume)
            volume->poll(dt);
}

int TriggerPlaneSideVolumes::sideOf(const PhantomVolume& volume) const
{
    for (int side = 0; side < kSides; ++side)
        if (volumes[side].get() == &volume)
            return side;
    return -1;
}
