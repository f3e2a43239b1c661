#include "ai/AICommand.h"

#include "ai/AIBrain.h"

// Placeholder bodies: the commands' base and factories are filled in next.

void AICommand::readParams(const LuaRef&) {}
void AICommand::getTargetPosition(Vec3&) {}
AICommand* AICommand::createDefault(s32, const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* AICommand::createFromDefs(s32, AIBrain&)
{
    return nullptr;
}
const char* AICommand::defaultsTableName(s32)
{
    return nullptr;
}
Combat& AICommand::owner() const
{
    return *brain->owner;
}
void AICommand_Wince::start()
{
    running = true;
}
void AICommand_Wince::stop()
{
    running = false;
}
