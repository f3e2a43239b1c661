// STAND-IN for a piece a complex object works with that a later issue builds, carrying only what
// ComplexObject reads or calls of it, under the name the real class has: the control class
// Control_IceDragon (on the real control base, doing nothing each frame); the boss's own control
// replaces it.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "control/ControlFactory.h"
#include "core/Quat.h"
#include "core/RTTI.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectInitData.h"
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
} // namespace standin

using Control_IceDragon = ControlStandIn<standin::Control_IceDragon>;
