#include "gameobject/ComplexObjectStandIns.h"

#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptingRegistrations.h"
#include "physics/NavPhysicsFrame.h"

namespace {

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &CombatControl::classRecord(),
    &Control_IceDragon::classRecord(),
    &Control_Dummy::classRecord(),
    &NavToTargetNavMeshStandIn::classRecord(),
    &NavToTargetStandIn::classRecord(),
    &NavToPointBrolk3StandIn::classRecord(),
    &MoveToPointAvoidCharactersStandIn::classRecord(),
};

} // namespace

const fw::RTTI& ZUvoCritterControl::getClassRecord() const
{
    registerScriptingClassRecords();
    return *fw::RTTI::findByName("ZUvoCritterControl");
}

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
