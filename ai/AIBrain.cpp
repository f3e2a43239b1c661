#include "ai/AIBrain.h"

// Placeholder bodies: the brain is filled in next.

AIBrain::AIBrain(Combat& owner) : owner(&owner) {}
AIBrain::~AIBrain() = default;
void AIBrain::update(f32) {}
void AIBrain::setCommand(s32, const LuaRef&) {}
void AIBrain::setCommandFromDefs(s32) {}
void AIBrain::enable() {}
void AIBrain::disable() {}
void AIBrain::setHasTarget(bool) {}
Combat* AIBrain::getTarget()
{
    return nullptr;
}
bool AIBrain::seesPlayer()
{
    return false;
}
bool AIBrain::shouldFlee() const
{
    return false;
}
bool AIBrain::isCharmedHalt() const
{
    return false;
}
bool AIBrain::canSee(Combat&, f32, f32, f32) const
{
    return false;
}
s32 AIBrain::slotOfType(s32)
{
    return SLOT_IDLE;
}
void AIBrain::setActive(bool) {}
fw::GameObjectBase* AIBrain::target()
{
    return nullptr;
}
void AIBrain::switchTo(s32) {}

namespace aiBrain {
void install() {}
} // namespace aiBrain
