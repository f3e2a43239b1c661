#include "ai/AICommand.h"

// Placeholder makers: the flee and hit-and-run commands are filled in next.

namespace aiCommands {
AICommand* makeFleeTarget(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makeHitAndRun(const LuaRef&, AIBrain&)
{
    return nullptr;
}
} // namespace aiCommands
