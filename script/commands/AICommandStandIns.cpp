#include "script/commands/AICommandStandIns.h"

#include "gameobject/GameObjectBase.h"
#include "script/LuaRef.h"

#include <cstdlib>
#include <memory>

namespace aiStandIns {

namespace {

std::vector<std::unique_ptr<CombatStandIn>>& views()
{
    static std::vector<std::unique_ptr<CombatStandIn>> list;
    return list;
}

CombatStandIn* viewOf(const fw::GameObjectBase* object, bool combatCharacter)
{
    if (!object)
        return nullptr;
    for (const std::unique_ptr<CombatStandIn>& view : views())
        if (view->objectId == object->objectId && view->combatCharacter == combatCharacter)
            return view.get();
    return nullptr;
}

CombatStandIn& addView(fw::GameObjectBase* object, bool combatCharacter)
{
    views().push_back(std::make_unique<CombatStandIn>());
    CombatStandIn& view = *views().back();
    view.objectId = fw::GameObjectBase::idOf(object);
    view.combatCharacter = combatCharacter;
    view.hasBrain = combatCharacter;
    return view;
}

void readStat(const LuaRef& params, const char* key, f32& value)
{
    const char* text = params.getString(key, "");
    if (!text || !*text)
        return;
    const f32 number = std::strtof(text, nullptr);
    value = (text[0] == '+' || text[0] == '-') ? value + number : number;
}

} // namespace

AIBrainSlot slotOfCommand(s32 type)
{
    switch (type) {
    case AICOMMAND_PATROL:
    case AICOMMAND_GO_TO_POINT:
    case AICOMMAND_NAVIGATE_TO_POINT:
        return SLOT_IDLE;
    default:
        return SLOT_SEE_PLAYER;
    }
}

CombatStandIn* combatCharacterOf(const fw::GameObjectBase* object)
{
    return viewOf(object, true);
}

CombatStandIn* breakablePropOf(const fw::GameObjectBase* object)
{
    return viewOf(object, false);
}

CombatStandIn& addCombatCharacter(fw::GameObjectBase* object)
{
    return addView(object, true);
}

CombatStandIn& addBreakableProp(fw::GameObjectBase* object)
{
    return addView(object, false);
}

void clear()
{
    views().clear();
    leapAttackEnabled() = true;
}

void setCommand(CombatStandIn& character, s32 type, const LuaRef& params)
{
    readStatsFromTable(character.stats, params);
    AIBrainStandIn& brain = character.brain;
    const AIBrainSlot slot = slotOfCommand(type);
    AICommandStandIn& held = brain.slots[slot];
    if (brain.activeSlot == slot) {
        held.stopped = true;
        brain.activeSlot = SLOT_NONE;
    }
    if (held.type != 0)
        brain.retired.push_back(held);
    held = AICommandStandIn{type, false};
}

void readStatsFromTable(AIStatsStandIn& stats, const LuaRef& params)
{
    readStat(params, "sightRadius", stats.sightRadius);
    readStat(params, "hearingRadius", stats.hearingRadius);
    readStat(params, "speedScale", stats.speedScale);
    readStat(params, "attackRadius", stats.attackRadius);
}

bool& leapAttackEnabled()
{
    static bool enabled = true;
    return enabled;
}

} // namespace aiStandIns
