#include "ai/stats/AIStats.h"

// Placeholder bodies: the statistics' readers are filled in next.

void ClampedFloat::set(f32 v)
{
    value = v;
}

AIStats& AIStats::defaults()
{
    static AIStats block;
    return block;
}

void AIStats::readFromProperties(AIStats&, zuvo::ZUvoGameObject&) {}
void AIStats::readFromTable(AIStats&, const LuaRef&) {}
void AIStats::readFromTable2(AIStats&, const LuaRef&) {}
f32 AIStats::parseRelative(const char*, f32 current)
{
    return current;
}

AIGeneralSettings& AIGeneralSettings::instance()
{
    static AIGeneralSettings settings;
    return settings;
}

void AIGeneralSettings::reload() {}
