// An AI command: one unit of enemy behaviour that the brain holds in a slot and runs every frame
// while that slot is active: chase and strike, hold ground, hit and retreat, attack in turns, shoot
// from range, flee, walk a route, go to a marker. The brain owns its commands and deletes them
// through this base; each keeps its state across stop and start unless its own start resets it.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

class AIBrain;
class Combat;
class LuaRef;

// The command types, shared with the scripts ("cAICommand_*") and the fighting character.
enum AICommandType : s32 {
    AICOMMAND_NONE = 0,
    AICOMMAND_SEEK_AND_DESTROY = 1,
    AICOMMAND_FLEE_TARGET = 2,
    AICOMMAND_EMPTY = 3, // builds nothing: installing it empties the see-player slot
    AICOMMAND_PATROL = 4,
    AICOMMAND_GO_TO_POINT = 5,
    AICOMMAND_STAND_GROUND = 6,
    AICOMMAND_STAND_GROUND_TEMPORARY = 7,
    AICOMMAND_ATTACK_WHEN_APPROACHED = 8,
    AICOMMAND_HIT_AND_RUN = 9,
    AICOMMAND_GROUP_ATTACK = 10,
    AICOMMAND_PROJECTILE_ATTACK = 11,
    AICOMMAND_NAVIGATE_TO_POINT = 12,
    AICOMMAND_WINCE = 13, // made only by the brain
};

class AICommand {
public:
    explicit AICommand(AIBrain& brain) : brain(&brain) {}
    AICommand(const AICommand&) = delete;
    AICommand& operator=(const AICommand&) = delete;
    virtual ~AICommand() = default;

    // The statistic overrides of the table (AIStats::readFromTable); every concrete command's
    // readParams calls this first, so any command table may also retune the character.
    virtual void readParams(const LuaRef& table);
    virtual void start() { running = true; }
    virtual void stop() { running = false; }
    virtual void update(f32) {}
    // The brain's target's position, or the home point when "doNotGoFurtherThan" R > 0 and the
    // target lies more than R from home; unchanged without a target.
    virtual void getTargetPosition(Vec3& out);
    virtual s32 getType() const = 0;
    // The flee command's escaped test (the brain then drops it for good); false for the others.
    virtual bool hasEscaped() { return false; }

    // A new command of the type with its parameters from the table (a missing key takes the
    // command's default); null for 0, 3 and anything outside 1 to 12.
    static AICommand* createDefault(s32 type, const LuaRef& table, AIBrain& brain);
    // The same with the type's "Game_CmdDefs.AICommand_*" table; a missing table reads as empty.
    static AICommand* createFromDefs(s32 type, AIBrain& brain);
    // The defaults table's path of the type; null for types without one.
    static const char* defaultsTableName(s32 type);

    Combat& owner() const;

    AIBrain* brain; // the owning brain; not owned
    bool running = false;
};

// The wince command the brain keeps in its wince slot: the character's "wince" animation (67)
// as a custom animation, unless it is down, hit, dead or otherwise not free to wince.
class AICommand_Wince final : public AICommand {
public:
    explicit AICommand_Wince(AIBrain& brain) : AICommand(brain) {}
    void start() override;
    void stop() override;
    s32 getType() const override { return AICOMMAND_WINCE; }
};

// The makers of the concrete commands, each with its class's file; createDefault chooses among
// them. Each builds the command and reads its parameters from the table.
namespace aiCommands {
AICommand* makeSeekAndDestroy(const LuaRef& table, AIBrain& brain);
AICommand* makeStandGround(const LuaRef& table, AIBrain& brain);
AICommand* makeStandGroundTemporary(const LuaRef& table, AIBrain& brain);
AICommand* makeAttackWhenApproached(const LuaRef& table, AIBrain& brain);
AICommand* makeProjectileAttack(const LuaRef& table, AIBrain& brain);
AICommand* makeFleeTarget(const LuaRef& table, AIBrain& brain);
AICommand* makeHitAndRun(const LuaRef& table, AIBrain& brain);
AICommand* makeGroupAttack(const LuaRef& table, AIBrain& brain);
AICommand* makeGoToPoint(const LuaRef& table, AIBrain& brain);
AICommand* makeNavigateToPoint(const LuaRef& table, AIBrain& brain);
AICommand* makePatrol(const LuaRef& table, AIBrain& brain);
} // namespace aiCommands
