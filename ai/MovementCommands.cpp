#include "ai/AICommand.h"

// Placeholder makers: the movement commands are filled in next.

namespace aiCommands {
AICommand* makeGoToPoint(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makeNavigateToPoint(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makePatrol(const LuaRef&, AIBrain&)
{
    return nullptr;
}
} // namespace aiCommands
