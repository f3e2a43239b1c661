// STAND-IN until the biped control (ZUvoBipedControl, body/Critter.h's control) exists: the two
// requests the biped translator makes of it, reached as the owner's interface 6.
// STAND-IN until the top game state answers its orientation (the camera stack's top camera): a
// camera heading the level flow or tests set, identity until then.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

namespace zuvo {
class ZUvoGameObject;
}

namespace translatorStandIns {

class BipedControl {
public:
    virtual ~BipedControl() = default;
    virtual void setMoveSpeed(f32 speed, bool smoothStop) = 0;
    virtual void setMoveDirection(const Vec3& direction) = 0;
};

constexpr s32 kBipedControlInterface = 6;

// The owner's biped control; null without an owner or a control.
BipedControl* bipedControlOf(zuvo::ZUvoGameObject* owner);

// The orientation of the top game state.
Quat topStateOrientation();
void setTopStateOrientation(const Quat& orientation);

} // namespace translatorStandIns
