#include "gameobject/ComplexObjectStandIns.h"

#include "core/Scheduler.h"
#include "core/String.h"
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

constexpr u32 kSequenceBits = 0x00FFFFFFu;

} // namespace

void ZUvoSpecies::setName(const char* text)
{
    strlcpy(name, sizeof name, text ? text : "");
}

const fw::RTTI& ZUvoCritterControl::getClassRecord() const
{
    registerScriptingClassRecords();
    return *fw::RTTI::findByName("ZUvoCritterControl");
}

ZUvoCritter::ZUvoCritter(const AnimatedThingInit& init) : species(init.species), orientation(init.orientation)
{
    setScheduler(init.scheduler);
    // The task group sits in the high byte of the order word, above the creation sequence.
    orderWord = (orderWord & kSequenceBits) | (u32(init.taskGroup) << 24);
    if (scheduler)
        scheduleAt(scheduler->currentTick);
    moveTo(init.position, init.cell);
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
