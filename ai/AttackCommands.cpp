#include "ai/AICommand.h"

// Placeholder makers: the five attack commands are filled in next.

namespace aiCommands {
AICommand* makeSeekAndDestroy(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makeStandGround(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makeStandGroundTemporary(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makeAttackWhenApproached(const LuaRef&, AIBrain&)
{
    return nullptr;
}
AICommand* makeProjectileAttack(const LuaRef&, AIBrain&)
{
    return nullptr;
}
} // namespace aiCommands
