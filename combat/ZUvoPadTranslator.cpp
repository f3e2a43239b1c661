#include "combat/ZUvoPadTranslator.h"

#include "control/ZUvoBipedControl.h"
#include "gameobject/ZUvoGameObject.h"
#include "input/InputMapping.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"

#include <cmath>

PlayerInputMappingHook playerInputMappingHook = nullptr;

namespace {

// Made before main, so that the class registry knows the family from the start.
[[maybe_unused]] const fw::RTTI& padRecord = ZUvoPadTranslator::classRecord();
[[maybe_unused]] const fw::RTTI& bipedRecord = ZUvoBipedTranslator::classRecord();

// The owner's interface 6: its control when that is a biped control. Complex objects answer it
// through their interface query (the object interface answers only the object itself).
constexpr s32 kBipedControlInterface = 6;

ZUvoBipedControl* bipedControlOf(zuvo::ZUvoGameObject* owner)
{
    void* control = nullptr;
    if (!owner || !owner->queryInterface(kBipedControlInterface, control))
        return nullptr;
    return static_cast<ZUvoBipedControl*>(control);
}

// The game's view: the top camera of the camera stack; identity without one.
Quat viewOrientation()
{
    const SceneContext* scene = sceneContext();
    const CameraObject* top = scene && scene->cameraStack ? scene->cameraStack->top() : nullptr;
    return top ? top->orientation() : kQuatIdentity;
}

} // namespace

ZUvoPadTranslator::ZUvoPadTranslator(BehaviorCommand& command, zuvo::ZUvoGameObject* target)
    : ZUvoGameObjectBehavior(command, target)
{}

const fw::RTTI& ZUvoPadTranslator::classRecord()
{
    static const fw::RTTI record("ZUvoPadTranslator", "ZUvoGameObjectBehavior");
    return record;
}

const fw::RTTI& ZUvoBipedTranslator::classRecord()
{
    static const fw::RTTI record("ZUvoBipedTranslator", "ZUvoPadTranslator");
    return record;
}

void ZUvoBipedTranslator::update(f32 /*frameTime*/)
{
    ZUvoBipedControl* control = bipedControlOf(zuvoObject.target());
    if (!control)
        return;

    Vec2 stick{0.0f, 0.0f};
    if (InputMapping* mapping = playerInputMappingHook ? playerInputMappingHook(0) : nullptr)
        mapping->getMoveStick(stick);
    const f32 squared = stick.x * stick.x + stick.y * stick.y;
    if (squared > 1.0f) {
        const f32 length = std::sqrt(squared);
        stick.x /= length;
        stick.y /= length;
    }
    const f32 length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    if (length < kDeadZone) {
        control->setMoveSpeed(0.0f, true);
        return;
    }
    control->setMoveSpeed(length, false);

    Vec3 cameraY{};
    quatAxisY(cameraY, viewOrientation());
    const f32 cameraYaw = std::atan2(-cameraY.x, cameraY.y);
    const f32 stickAngle = std::atan2(-stick.x, stick.y);
    const f32 heading = cameraYaw + stickAngle;
    control->setMoveDirection({-std::sin(heading), std::cos(heading), 0.0f});
}
