/*
 * Gives Lua level scripts their AI commands and their yes-or-no queries. Each cmd_ function passes
 * a handler to runScriptCommand, which hands it the script's parameter table. The command handlers
 * resolve npc names to templates, then to the spawned character and its brain; names that lead
 * nowhere are skipped silently. The query handlers work out a condition and let answer run the
 * level script named under "onTrue" or "onFalse", while a query that cannot be evaluated returns
 * without running either.
 */
#include "script/commands/AICommands.h"

#include "ai/AIBrain.h"
#include "ai/stats/AIStats.h"
#include "app/level/LevelObjectFlow.h"
#include "combat/Combat.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatTarget.h"
#include "core/String.h"
#include "core/Vector.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectManager.h"
#include "script/LevelScriptManager.h"
#include "script/LuaRef.h"
#include "script/ScriptCall.h"
#include "script/ScriptCommand.h"
#include "script/ScriptNumbers.h"
#include "world/smashables/GOBSmashable.h"

#include <strings.h>

#include <algorithm>

namespace {

// The game-object manager's group of breakable props (the level's leftovers at teardown).
constexpr int kGroupBreakableProps = kGroupRemovedAtTeardown;
// The keys "npcX" with X the digits 1 to 5, in the order they are commanded.
constexpr const char* kGroupAttackKeys[] = {"npc1", "npc2", "npc3", "npc4", "npc5"};
constexpr f32 kManaEnough = 0.33f;

// --- AI commands --------------------------------------------------------------------------------

// The fighting character a template has spawned; null for none.
Combat* spawnedCharacter(const GameObjTempl* templ)
{
    return Combat::of(templ ? templ->getSpawned_GameObject() : nullptr);
}

// The brain builds the command from the table as engine work on the main state: it reads the
// table into the character's statistics while it builds, and cannot put them back after a raise,
// so a read that raises is the level's own error.
void commandTemplate(const GameObjTempl* templ, s32 type, const LuaRef& params)
{
    AIBrain* brain = AIBrain::of(spawnedCharacter(templ));
    if (!brain)
        return;
    // The work function captures nothing, so its values travel by pointer in this local struct,
    // which is valid only until commandTemplate returns.
    struct Command {
        AIBrain* brain;
        s32 type;
        const LuaRef* params;
    } command{brain, type, &params};
    runScriptWork(
        [](void* data) {
            const Command& c = *static_cast<const Command*>(data);
            c.brain->setCommand(c.type, *c.params);
        },
        &command);
}

// The template of that name alone; else each member of the group of that name, in group order.
void commandNamed(const char* name, s32 type, const LuaRef& params)
{
    if (!name)
        return;
    if (const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(name)) {
        commandTemplate(templ, type, params);
        return;
    }
    // A member without a template or a spawned character is passed over by commandTemplate, and
    // the rest still get the command.
    if (const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(name))
        for (const std::string& member : group->members)
            commandTemplate(g_gameObjTemplMgr.findGameObjTempl(member.c_str()), type, params);
}

// type points to one of the command constants below, which outlive the call, so this one handler
// serves ten commands.
int commandNpc(lua_State*, const LuaRef& params, const void* type)
{
    commandNamed(params.getString("npc", nullptr), *static_cast<const s32*>(type), params);
    return 0;
}

int groupAttack(lua_State*, const LuaRef& params)
{
    // A missing key gives null, which commandNamed skips, so a table may name only some of the
    // five. Each target gets the same whole table.
    for (const char* key : kGroupAttackKeys)
        commandNamed(params.getString(key, nullptr), AICOMMAND_GROUP_ATTACK, params);
    return 0;
}

int changeStats(lua_State*, const LuaRef& params)
{
    // Groups are not looked up here, unlike in commandNamed.
    const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(params.getString("npc", nullptr));
    // The statistics change only once the whole table has been read.
    if (Combat* character = spawnedCharacter(templ)) {
        AIStats stats = character->aiStats;
        AIStats::readFromTable(stats, params);
        character->aiStats = stats;
    }
    return 0;
}

int disableLeapAttack(lua_State*, const LuaRef&)
{
    AIGeneralSettings::instance().leapAttackEnabled = false;
    return 0;
}

// --- Queries ------------------------------------------------------------------------------------

int answer(lua_State* L, const LuaRef& params, bool yes)
{
    // The result is delivered by running a level script; without the chosen key the name passed on
    // is null.
    runLevelScript(L, params.getString(yes ? "onTrue" : "onFalse", nullptr));
    return 0;
}

int queryConsole(lua_State* L, const LuaRef& params)
{
    return answer(L, params, consoleConditionHolds(params.getString("extraCondition", nullptr)));
}

int queryMana(lua_State* L, const LuaRef& params)
{
    const char* amount = params.getString("amount", nullptr);
    // Any amount other than "full", or none, asks for a ratio of at least 0.33: at 0.5 the plain
    // query answers yes and "full" answers no.
    const bool full = amount && strcasecmp(amount, "full") == 0;
    return answer(L, params, playerManaRatio() >= (full ? 1.0f : kManaEnough));
}

bool isLive(const GameObjTempl* templ)
{
    return templ && templ->getSpawned_GameObject();
}

int querySpawned(lua_State* L, const LuaRef& params)
{
    const char* name = params.getString("targetObject", nullptr);
    if (!name)
        return 0;
    if (const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(name))
        return answer(L, params, isLive(templ));
    const GameObjTemplGroup* group = g_gameObjTemplMgr.findGroupByName(name);
    if (!group)
        return 0;
    // all_of holds for an empty group, so a group without members answers yes. A member whose
    // template is not found counts as not spawned.
    const bool all = std::all_of(group->members.begin(), group->members.end(), [](const std::string& member) {
        return isLive(g_gameObjTemplMgr.findGameObjTempl(member.c_str()));
    });
    return answer(L, params, all);
}

// The centre of a radius query: a template's object or placement, a marker, or the player.
bool radiusCentre(const LuaRef& params, Vec3& out)
{
    const char* target = params.getString("targetObject", nullptr);
    // A known template wins over a marker: its live object's position if it is spawned, otherwise
    // its placement. An unknown name does not fail the query but falls through to the marker and
    // then the player.
    if (const GameObjTempl* templ = hasText(target) ? g_gameObjTemplMgr.findGameObjTempl(target) : nullptr) {
        if (const fw::GameObjectBase* object = templ->getSpawned_GameObject())
            object->getPosition(out);
        else
            out = templ->getPosition();
        return true;
    }
    const char* markerName = params.getString("targetMarker", nullptr);
    if (const Marker* marker =
            hasText(markerName) ? MarkerManager::instance().findByQualifiedName(markerName) : nullptr) {
        out = marker->getPosition();
        return true;
    }
    const Combat* player = Combat::findPlayerCombat();
    if (!player)
        return false;
    out = player->position();
    return true;
}

struct RadiusTest {
    Vec3 centre;
    f32 radius;
    bool requireAlive;
};

// The combat-target view's death: false without one.
bool isDead(fw::GameObjectBase* object)
{
    CombatTarget* target = combatTargetOf(object);
    return target && target->isDead();
}

// A character on its way out of the world (removeFromWorld clears its set-up) is never counted.
bool isExcluded(fw::GameObjectBase* object)
{
    const Combat* character = Combat::of(object);
    // An object without a Combat is never excluded.
    return character && !character->isSetUp;
}

bool counts(fw::GameObjectBase* object, const RadiusTest& test)
{
    if (test.requireAlive && isDead(object))
        return false;
    if (isExcluded(object))
        return false;
    // A radius of 0 means no distance limit; it is tested first, as the comparison below would
    // otherwise let nothing through.
    if (test.radius == 0.0f)
        return true;
    Vec3 position;
    object->getPosition(position);
    // Squared lengths avoid a root, and the border itself is outside: with radius 5, an object 3
    // and 4 units away on two axes gives 25 < 25 and is not counted.
    return vec3LengthSq(position - test.centre) < test.radius * test.radius;
}

int queryInRadius(lua_State* L, const LuaRef& params)
{
    RadiusTest test;
    if (!radiusCentre(params, test.centre))
        return 0;
    const char* type = params.getString("objType", nullptr);
    if (!type)
        return 0;
    // The type is compared without regard to case; any other word ends the query with neither
    // script run.
    const bool combat = strcasecmp(type, "combat") == 0;
    if (!combat && strcasecmp(type, "smashable") != 0)
        return 0;
    test.requireAlive = params.getBool("requireAlive", true);
    test.radius = params.getFloat("radius", 0.0f);
    // A value of 2.9 becomes 2. Left out, the minimum is 0, which any count reaches, so "onTrue"
    // runs.
    const u32 wanted = u32(scriptInteger(params.getFloat("minObjectsForTrue", 0.0f)));
    // copyGroup fills a local list, so the loop does not depend on the manager's group staying
    // unchanged.
    GameObjectManager::ObjectList candidates;
    GameObjectManager::instance().copyGroup(combat ? kGroupCombatCharacters : kGroupBreakableProps,
                                            candidates);
    u32 count = 0;
    for (fw::GameObjectBase* object : candidates) {
        // The group may hold other kinds of object too, so each one is checked for its type before
        // counts sees it.
        const bool ofType = combat ? Combat::of(object) != nullptr : GOBSmashable::of(object) != nullptr;
        count += ofType && counts(object, test);
    }
    return answer(L, params, count >= wanted);
}

// One native function per command type, without upvalues.
constexpr s32 kGoToPoint = AICOMMAND_GO_TO_POINT;
constexpr s32 kNavigateToPoint = AICOMMAND_NAVIGATE_TO_POINT;
constexpr s32 kPatrol = AICOMMAND_PATROL;
constexpr s32 kSeekAndDestroy = AICOMMAND_SEEK_AND_DESTROY;
constexpr s32 kFleeTarget = AICOMMAND_FLEE_TARGET;
constexpr s32 kAttackWhenApproached = AICOMMAND_ATTACK_WHEN_APPROACHED;
constexpr s32 kStandGround = AICOMMAND_STAND_GROUND;
constexpr s32 kStandGroundTemporary = AICOMMAND_STAND_GROUND_TEMPORARY;
constexpr s32 kHitAndRun = AICOMMAND_HIT_AND_RUN;
constexpr s32 kProjectileAttack = AICOMMAND_PROJECTILE_ATTACK;

} // namespace

bool consoleConditionHolds(const char* extraCondition)
{
    // No text means no extra condition, which holds; otherwise the text has to equal
    // kConsoleCondition, in upper or lower case.
    return !hasText(extraCondition) || strcasecmp(extraCondition, kConsoleCondition) == 0;
}

f32 playerManaRatio()
{
    const Combat* player = Combat::findPlayerCombat();
    // The pouch value is cut to a whole number first; without a player it is 0.
    const f32 dust = player ? f32(scriptInteger(player->dustPouch.fairyDust)) : 0.0f;
    // The capacity of the fairy-dust level table's second entry; a table without one counts as 1.
    const std::vector<TrollPowerLevel>& levels = combatGlobals().trollPowerLevels;
    // The floor of 1 also keeps the division below away from zero.
    const f32 capacity = std::max(levels.size() >= 2 ? f32(levels[1].count) : 0.0f, 1.0f);
    // 150.8 dust with a capacity of 200 gives 150 / 200 = 0.75; 250 dust is capped at 1.
    return std::min(dust / capacity, 1.0f);
}

namespace Game_ScriptCommands {

int cmd_AI_Change_Stats(lua_State* L)
{
    return runScriptCommand(L, changeStats);
}
int cmd_AICommand_Go_To_Point(lua_State* L)
{
    // The constant's address is passed, not its value; commandNpc reads the type back through it.
    return runScriptCommand(L, commandNpc, &kGoToPoint);
}
int cmd_AICommand_Navigate_To_Point(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kNavigateToPoint);
}
int cmd_AICommand_Patrol(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kPatrol);
}
int cmd_AICommand_Seek_And_Destroy(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kSeekAndDestroy);
}
int cmd_AICommand_Flee_Target(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kFleeTarget);
}
int cmd_AICommand_Attack_When_Approached(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kAttackWhenApproached);
}
int cmd_AICommand_Stand_Ground(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kStandGround);
}
int cmd_AICommand_Stand_Ground_Temporary(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kStandGroundTemporary);
}
int cmd_AICommand_Hit_And_Run(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kHitAndRun);
}
int cmd_AICommand_Projectile_Attack(lua_State* L)
{
    return runScriptCommand(L, commandNpc, &kProjectileAttack);
}
// Has its own handler because the targets come from five keys rather than from "npc".
int cmd_AICommand_Group_Attack(lua_State* L)
{
    return runScriptCommand(L, groupAttack);
}
int cmd_Query_If_Objects_In_Radius(lua_State* L)
{
    return runScriptCommand(L, queryInRadius);
}
int cmd_Query_If_Objects_Spawned(lua_State* L)
{
    return runScriptCommand(L, querySpawned);
}
int cmd_Query_If_Player_Has_Mana(lua_State* L)
{
    return runScriptCommand(L, queryMana);
}
int cmd_Query_If_Console(lua_State* L)
{
    return runScriptCommand(L, queryConsole);
}
// Takes nothing from the parameter table; it clears one flag in the shared AIGeneralSettings
// instance.
int cmd_Level_Disable_Leap_Attack(lua_State* L)
{
    return runScriptCommand(L, disableLeapAttack);
}

} // namespace Game_ScriptCommands
