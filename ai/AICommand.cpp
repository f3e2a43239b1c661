/*
 * Builds commands from their type numbers and supplies the behaviour they share, along with the
 * wince. A table indexed by type pairs each maker with the script path of its defaults;
 * createFromDefs loads that script table and hands it to createDefault, which calls the maker. The
 * shared methods reach the character and its target through the brain, which must outlive its
 * commands.
 */
#include "ai/AICommand.h"

#include "ai/AIBrain.h"
#include "ai/stats/AIStats.h"
#include "body/Critter.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "script/LuaRef.h"

namespace {

// The wince: the body's animation 67 as a custom animation from its start.
constexpr s32 kWinceAnim = 67;
constexpr u32 kWincePlayFlags = 2;
constexpr f32 kWinceSpeed = 1.0f;
constexpr f32 kWinceBlendTime = 0.2f;

using Maker = AICommand* (*)(const LuaRef& table, AIBrain& brain);

// The two pointers are checked separately: createFromDefs needs the path, createDefault the maker.
struct CommandType {
    Maker make;                // null: the type builds nothing
    const char* defaultsTable; // null: the type has none
};

// Indexed by type id, 0 to 12.
const CommandType kCommandTypes[] = {
    {nullptr, nullptr},
    {aiCommands::makeSeekAndDestroy, "Game_CmdDefs.AICommand_Seek_And_Destroy"},
    {aiCommands::makeFleeTarget, "Game_CmdDefs.AICommand_Flee_Target"},
    {nullptr, nullptr},
    {aiCommands::makePatrol, "Game_CmdDefs.AICommand_Patrol"},
    {aiCommands::makeGoToPoint, "Game_CmdDefs.AICommand_Go_To_Point"},
    {aiCommands::makeStandGround, "Game_CmdDefs.AICommand_Stand_Ground"},
    {aiCommands::makeStandGroundTemporary, "Game_CmdDefs.AICommand_Stand_Ground_Temporary"},
    {aiCommands::makeAttackWhenApproached, "Game_CmdDefs.AICommand_Attack_When_Approached"},
    {aiCommands::makeHitAndRun, "Game_CmdDefs.AICommand_Hit_And_Run"},
    {aiCommands::makeGroupAttack, "Game_CmdDefs.AICommand_Group_Attack"},
    {aiCommands::makeProjectileAttack, "Game_CmdDefs.AICommand_Projectile_Attack"},
    {aiCommands::makeNavigateToPoint, "Game_CmdDefs.AICommand_Navigate_To_Point"},
};
// Taken from the array, so a new row widens the accepted range by itself. Rows must keep the
// enum's order, and the empty row for type 3 holds the later ones in place.
constexpr s32 kCommandTypeCount = s32(sizeof(kCommandTypes) / sizeof(kCommandTypes[0]));

const CommandType* commandType(s32 type)
{
    // Type 13, the wince, lies past the last row and gives null like any other number outside the
    // table.
    return type >= 0 && type < kCommandTypeCount ? &kCommandTypes[type] : nullptr;
}

// The wince waits while the character is down, hit, thrown, dizzy, dead or otherwise held.
bool mayWince(s32 state)
{
    // Relies on the enum's order: every state from CS_DOWN to CS_SLEEP, both included, blocks the
    // wince.
    return state < CS_DOWN || state > CS_SLEEP;
}

} // namespace

void AICommand::readParams(const LuaRef& table)
{
    // The values go into the character's own statistics, not into the command, so other code
    // reading them sees the change.
    AIStats::readFromTable(owner().aiStats, table);
}

void AICommand::getTargetPosition(Vec3& out)
{
    const Combat* target = brain->getTarget();
    if (!target)
        return;
    out = target->position();
    const Combat& self = owner();
    const f32 leash = self.aiStats.doNotGoFurtherThan.get();
    // With a leash of 10, a target 12 away from home gives 144 > 100 and the home point is
    // returned; at exactly 10 the target is still followed.
    if (leash > 0.0f && vec3LengthSq(out - self.homePoint) > leash * leash)
        out = self.homePoint;
}

AICommand* AICommand::createDefault(s32 type, const LuaRef& table, AIBrain& brain)
{
    const CommandType* entry = commandType(type);
    return entry && entry->make ? entry->make(table, brain) : nullptr;
}

AICommand* AICommand::createFromDefs(s32 type, AIBrain& brain)
{
    const char* path = defaultsTableName(type);
    // Types without a path leave here, before any script table is touched.
    if (!path)
        return nullptr;
    LuaRef table;
    table.setGlobals();
    if (!table.descend(path))
        table.createTable(); // a missing table reads as empty: every parameter its default
    return createDefault(type, table, brain);
}

const char* AICommand::defaultsTableName(s32 type)
{
    const CommandType* entry = commandType(type);
    return entry ? entry->defaultsTable : nullptr;
}

Combat& AICommand::owner() const
{
    return *brain->owner;
}

void AICommand_Wince::start()
{
    // Set even when the animation is not played below. start does not run again while the slot
    // stays active, so a wince blocked now is not retried until the slot is entered anew.
    running = true;
    CombatControl* control = owner().control();
    const Critter* body = owner().body();
    if (!control || !body || !mayWince(control->getEffectiveState()) || !body->hasAnim(kWinceAnim))
        return;
    control->setCustomState(nullptr, kWinceAnim, kWincePlayFlags, kWinceSpeed, 0.0f, kWinceBlendTime);
}

void AICommand_Wince::stop()
{
    running = false;
    CombatControl* control = owner().control();
    // Ends the custom state only if it is still the current one, so a state that has since
    // replaced the wince is not cut short.
    if (control && control->getEffectiveState() == CS_CUSTOMANIM)
        control->endCustomState();
}
