// STAND-IN until the AI and the world objects exist: a fighting character's AI brain
// (`AIBrain::setCommand`) and AI statistics (`AIStats::readFromTable`), the breakable prop's view
// (`GOBSmashable`) and the AI's general settings (`AIGeneralSettings`). No game object has a view
// here unless a test gives it one, so in the game every object answers none. The brain, the AI's
// records and the breakable prop replace this pair.
#pragma once

#include "core/Types.h"

#include <vector>

class LuaRef;
namespace fw {
class GameObjectBase;
}

// The command types the AI numbers its commands by.
enum AICommandType : s32 {
    AICOMMAND_SEEK_AND_DESTROY = 1,
    AICOMMAND_FLEE_TARGET = 2,
    AICOMMAND_PATROL = 4,
    AICOMMAND_GO_TO_POINT = 5,
    AICOMMAND_STAND_GROUND = 6,
    AICOMMAND_STAND_GROUND_TEMPORARY = 7,
    AICOMMAND_ATTACK_WHEN_APPROACHED = 8,
    AICOMMAND_HIT_AND_RUN = 9,
    AICOMMAND_GROUP_ATTACK = 10,
    AICOMMAND_PROJECTILE_ATTACK = 11,
    AICOMMAND_NAVIGATE_TO_POINT = 12,
};

namespace aiStandIns {

// The brain's two command slots.
enum AIBrainSlot : s32 {
    SLOT_IDLE = 0,
    SLOT_SEE_PLAYER = 1,
    SLOT_COUNT = 2,
    SLOT_NONE = -1,
};

// A few of the character's AI statistics.
struct AIStatsStandIn {
    f32 sightRadius = 10.0f;
    f32 hearingRadius = 10.0f;
    f32 speedScale = 1.0f;
    f32 attackRadius = 2.0f;
};

// A command the brain holds: its type (0 for none) and whether it was stopped.
struct AICommandStandIn {
    s32 type = 0;
    bool stopped = false;
};

struct AIBrainStandIn {
    AICommandStandIn slots[SLOT_COUNT];
    s32 activeSlot = SLOT_NONE;
    std::vector<AICommandStandIn> retired; // old commands, in the order they were replaced
};

// One object's views: a combat character's brain and statistics, or a breakable prop.
struct CombatStandIn {
    s32 objectId = -1;           // the object's, by id: a later object at the same address is another
    bool combatCharacter = true; // false: a breakable prop
    bool hasBrain = true;
    AIBrainStandIn brain;
    AIStatsStandIn stats;
};

// The slot a command type occupies: idle for patrol, go-to-point and navigate-to-point.
AIBrainSlot slotOfCommand(s32 type);

// The views of an object; null when it has none (every object in the game, for now).
CombatStandIn* combatCharacterOf(const fw::GameObjectBase* object);
CombatStandIn* breakablePropOf(const fw::GameObjectBase* object);

// Tests give an object its views; the record lives until clear().
CombatStandIn& addCombatCharacter(fw::GameObjectBase* object);
CombatStandIn& addBreakableProp(fw::GameObjectBase* object);
void clear(); // forgets every view and resets the general settings

// The brain's slot of the type gets a new command; the old one is stopped when it is the active
// one (the brain then has none active). As every AI command does, the table may retune the
// character's statistics first.
void setCommand(CombatStandIn& character, s32 type, const LuaRef& params);
// Number keys read as texts: missing or empty keeps the value, a leading sign adds to it.
void readStatsFromTable(AIStatsStandIn& stats, const LuaRef& params);

// AIGeneralSettings' leap-attack permission; set at start.
bool& leapAttackEnabled();

} // namespace aiStandIns
