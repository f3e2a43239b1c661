#include "gameobject/ComplexObjectStandIns.h"

#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptingRegistrations.h"
#include "physics/NavPhysicsFrame.h"

namespace {

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &CombatControl::classRecord(),
    &Control_IceDragon::classRecord(),
    &NavToTargetNavMeshStandIn::classRecord(),
    &NavToTargetStandIn::classRecord(),
    &NavToPointBrolk3StandIn::classRecord(),
    &MoveToPointAvoidCharactersStandIn::classRecord(),
};

} // namespace

ZUvoCritter::~ZUvoCritter()
{
    delete physicsFrame;
    delete control;
}

f32 ZUvoCritter::getBoundingRadius() const
{
    return species ? species->boundRadius : 1.0f;
}

void ZUvoCritter::setup(const AnimatedThingInit&)
{
    if (!physicsFrame)
        physicsFrame = new NavPhysicsFrame(kCritterAreaMask);
}

void ZUvoCritter::release()
{
    delete this;
}

s32 ZUvoCritter::owningObjectId() const
{
    fw::GameObjectBase* owner = nullptr;
    return GameObjectManager::instance().findOwnerOfThing(this, owner) && owner ? owner->objectId : 0;
}
