// The two thin volumes of the older plane trigger ("trigger_plane_legacy"): box slabs 0.1 thick
// lying just inside the front and the back face of the plane's placement box, side 0 towards the
// placement's X axis and side 1 away from it. The trigger object holds one of these, builds it from
// its placement and passes its per-frame update on to it; the volumes report to the trigger.
#pragma once

#include "core/Matrix.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "physics/PhantomVolume.h"

#include <memory>

class PhysicsWorld;

class TriggerPlaneSideVolumes {
public:
    static constexpr f32 kSlabThickness = 0.1f;
    static constexpr int kSides = 2;

    // The side's slab from the placement: X row the unit X direction times the thickness (fourth
    // number 0), Y and Z rows kept, translation moved by X / 2 - unit X * thickness, forwards for
    // side 0 and backwards for side 1. False, out untouched, when the X row has no length.
    static bool sideMatrix(Matrix44& out, const Matrix44& placement, int side);

    // Replaces any volumes built before with the two slabs of the placement, each reporting to
    // user. A placement whose X row has no length has no faces to mark: it gets no volumes.
    void createSideVolumes(const Matrix44& placement, PhantomVolumeUser* user, PhysicsWorld* world = nullptr);
    // Polls side 0, then side 1, each only while it exists.
    void update(f32 dt);
    // 0 or 1 for one of the two volumes; -1 for any other.
    int sideOf(const PhantomVolume& volume) const;

    std::unique_ptr<PhantomVolume> volumes[kSides];
    Vec3 sideScale[kSides] = {}; // the lengths of each slab matrix's rows 0, 1 and 2, all four numbers
};
