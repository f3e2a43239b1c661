// STAND-INS for the pieces a complex object works with that later issues build, each carrying only
// what ComplexObject reads or calls of it, under the name the real class has:
// - the control class Control_IceDragon (on the real control base, doing nothing each frame):
//   the boss's own control replaces it;
// - the navigation behaviours navToTargetNavMesh, navToTarget, navToPointBrolk3 and
//   MoveToPointAvoidCharacters: the navigation issue replaces them.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "control/ControlFactory.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/ObjectBehaviorStandIns.h"
#include "scene/Thing.h"

// A control of a kind known by its record alone.
template <typename Tag> class ControlStandIn final : public ZUvoCritterControl {
public:
    void update(f32 dt) override { (void)dt; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord()
    {
        static const fw::RTTI record(Tag::kName, Tag::kParent);
        return record;
    }
};

namespace standin {
struct Control_IceDragon {
    static constexpr const char* kName = "Control_IceDragon";
    static constexpr const char* kParent = "zuvo::ZUvoBipedControl";
};
struct NavToTargetNavMesh {
    static constexpr const char* kName = "navToTargetNavMesh";
};
struct NavToTarget {
    static constexpr const char* kName = "navToTarget";
};
struct NavToPointBrolk3 {
    static constexpr const char* kName = "navToPointBrolk3";
};
struct MoveToPointAvoidCharacters {
    static constexpr const char* kName = "MoveToPointAvoidCharacters";
};
} // namespace standin

using Control_IceDragon = ControlStandIn<standin::Control_IceDragon>;

using NavToTargetNavMeshStandIn = ObjectBehaviorStandIn<standin::NavToTargetNavMesh>;
using NavToTargetStandIn = ObjectBehaviorStandIn<standin::NavToTarget>;
using NavToPointBrolk3StandIn = ObjectBehaviorStandIn<standin::NavToPointBrolk3>;
using MoveToPointAvoidCharactersStandIn = ObjectBehaviorStandIn<standin::MoveToPointAvoidCharacters>;
