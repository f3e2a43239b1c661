/*
 * Runs the AI script commands and queries against a small level and checks which characters,
 * command slots and callbacks they reach. SetUp runs kLevelData, which declares templates, groups
 * and a marker, then spawns all templates but "ghost" through spawnPlaced(). Command tests put a
 * HeldCommand into a brain's slot; when a script command replaces it, its destructor adds the
 * owner's name to deletedHeld(). Query tests name 'yes' and 'no' as callbacks, let the scheduler
 * run, and read from the Lua table ran which of them was started.
 */
#include "script/commands/AICommands.h"

#include "ai/AIBrain.h"
#include "ai/stats/AIStats.h"
#include "app/level/LevelObjectFlow.h"
#include "combat/CombatBrainFace.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "script/LevelScriptManager.h"
#include "script/ScriptHost.h"
#include "script/ScriptTask.h"
#include "script/commands/ScriptCommands.h"
#include "tests/script/ScriptFixture.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/GameObjects.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names of the characters whose held commands were deleted, in order.
std::vector<std::string>& deletedHeld()
{
    static std::vector<std::string> names;
    return names;
}

// A command the test puts in a brain's slot: it notes its stop and, by its owner's template name,
// its deletion.
class HeldCommand final : public AICommand {
public:
    HeldCommand(AIBrain& brain, const char* name) : AICommand(brain), name(name) {}
    ~HeldCommand() override { deletedHeld().push_back(name); }
    void stop() override
    {
        AICommand::stop();
        stopped = true;
    }
    s32 getType() const override { return kHeldType; }

    // Different from each type in kCommandCases, so a held command cannot be taken for a newly
    // built one.
    static constexpr s32 kHeldType = 99;
    std::string name;
    // Readable only while the command lives. After its deletion the name in deletedHeld() is all
    // that is left of it.
    bool stopped = false;
};

// A plain level object standing where its template was placed, with a combat target that says
// whether it is broken.
class Placed : public objecttest::PlainGameObject {
public:
    explicit Placed(const Vec3& at) : at(at) {}
    void getPosition(Vec3& out) const override { out = at; }
    CombatTarget* getCombatTarget() override { return &target; }

    // Can be targeted until its hit points are gone; spawnPlaced() gives it 1, or 0 for a dead
    // one.
    class PropTarget final : public CombatTarget {
    public:
        bool isTargetable() override { return !isDead(); }
        bool isCatchable() override { return false; }
    };
    Vec3 at;
    PropTarget target;
};

bool startsWith(const std::string& text, const char* prefix)
{
    // compare() cuts the count to the length of the text, so a text shorter than the prefix simply
    // compares unequal.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool endsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The length is checked first, because the unsigned text.size() - n would wrap round for a
    // text shorter than the suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The template's type says what its object is: "combat..." a fighting character (of the kind
// "walker", in the manager's group 12), "smashable..." a real breakable prop (it joins group 22 itself),
// anything else a plain object; "_dead" empties the hit points, "_excluded" marks a character on its way out
// of the world and "_brainless" leaves a character without a brain (it never enters AI control).
fw::GameObjectBase* spawnPlaced(GameObjTempl& templ)
{
    GameObjectManager& manager = GameObjectManager::instance();
    const bool dead = endsWith(templ.typeName, "_dead");
    if (startsWith(templ.typeName, "combat")) {
        Combat* character = commandfighters::CommandFighters::character("walker", templ.getPosition());
        if (!character)
            return nullptr;
        if (dead)
            character->hitPoints = 0;
        if (!endsWith(templ.typeName, "_brainless"))
            character->setControlMode(kControlModeAI, false);
        // A character whose isSetUp is false is left out of the radius counts even when the dead
        // are counted.
        character->isSetUp = !endsWith(templ.typeName, "_excluded");
        return character->gameObject();
    }
    if (startsWith(templ.typeName, "smashable")) {
        // A prop without "hitPoints" stands; a broken one has lost the hit points it had.
        fw::GameObjectInitData record;
        record.typeId = GOBSmashable::kTypeId;
        record.position = templ.getPosition();
        record.objectTemplate = &templ;
        GOBSmashable* prop = GOBSmashable::of(GOBSmashable::create(&record));
        manager.adopt(prop);
        if (dead) {
            prop->indestructible = 0;
            prop->hitPoints = 0.0f;
        }
        return prop;
    }
    auto* object = new Placed(templ.getPosition());
    // The manager takes the object over; nothing here deletes it, and TearDown ends it through
    // destroyAll().
    manager.adopt(object);
    object->target.hitPoints = dead ? 0 : 1;
    return object;
}

// The level's data script: every template but "ghost" is spawned. The groups "orc" and "ghost"
// share their names with templates; "band" holds a template without a live object, a character
// without a brain and a prop beside two characters.
constexpr const char* kLevelData =
    "cnd_GObjTempl_Update({goName = 'orc', t = 'combat', goPos = {1, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'goblin', t = 'combat', goPos = {4, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'corpse', t = 'combat_dead', goPos = {2, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'shadow', t = 'combat_excluded', goPos = {0, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'brute', t = 'combat_brainless', goPos = {20, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'crate', t = 'smashable', goPos = {3, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'rubble', t = 'smashable_dead', goPos = {1, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'lamp', t = 'lamp', goPos = {0, 0, 0}}) "
    "cnd_GObjTempl_Update({goName = 'ghost', t = 'combat', goPos = {9, 0, 0}}) "
    "cnd_GObjGroups_Update({groupName = 'band', go0 = 'orc', go1 = 'ghost', go2 = 'brute', go3 = 'crate', "
    "                       go4 = 'goblin', go5 = 'lamp'}) "
    "cnd_GObjGroups_Update({groupName = 'orc', go0 = 'goblin'}) "
    "cnd_GObjGroups_Update({groupName = 'ghost', go0 = 'orc'}) "
    "cnd_GObjGroups_Update({groupName = 'pair', go0 = 'orc', go1 = 'goblin'}) "
    "cnd_GObjGroups_Update({groupName = 'empty'}) "
    "cnd_Marker_Update({mkID = 7, mkType = 'spot', mkPos = {4, 0, 0}}) "
    "ran = {} function game_level_scriptManager_runScript(n) ran[#ran + 1] = n end";

class AICommandsTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        answerScriptSchedulers(scheduler, false);
        installLevelObjects();
        g_gameObjTemplMgr.setSpawnHook(spawnPlaced);
        registerLevelScriptFunctions(L);
        registerGameScriptCommands(L);
        deletedHeld().clear();
        fighters.declare(L);
        aiBrain::install();
        // The script calls the cnd_ functions, so it can run only after they are registered. It
        // must also come before the loop below, which spawns the templates it declares.
        ASSERT_EQ(run(kLevelData), "");
        // Leaving "ghost" out gives the tests a template that is known by name and has a
        // placement, but no live object.
        for (const auto& [name, templ] : g_gameObjTemplMgr.templates())
            if (name != "ghost")
                g_gameObjTemplMgr.spawn(templ, false);
    }
    void TearDown() override
    {
        scheduler.clear();
        // Clearing the scheduler drops only the tasks queued in it. A task that waits on a handle
        // is in none of its lists and has to be cancelled here.
        cancelAllScriptTasks();
        scriptHost() = ScriptHost{};
        LevelObjects::instance().destroyAll();
        GameObjectManager::instance().destroyAll();
        combatBrainHost::setMakers(nullptr, nullptr);
        // Comes after the objects are destroyed, because a held command that is deleted along with
        // its brain still adds its name to the list.
        deletedHeld().clear();
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        setLevelScriptData(nullptr);
        fighters.forget();
        ScriptFixture::TearDown();
    }

    // The level scripts the command started, once they have had their ticks.
    std::string ranScripts()
    {
        for (int i = 0; i < 3; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
        // An empty string means that no callback ran. Had both run, the text would be "yes no",
        // which no case expects.
        return scriptValue(L, "table.concat(ran, ' ')");
    }

    static Combat& character(const char* name)
    {
        // Only for a name whose template has a live fighting character: "ghost" has no object, and
        // "crate" and "lamp" are no characters. brainOf() also needs a brain, which "brute" lacks.
        return *Combat::of(g_gameObjTemplMgr.findGameObjTempl(name)->getSpawned_GameObject());
    }
    static AIBrain& brainOf(const char* name) { return *AIBrain::of(&character(name)); }
    // A held command in that slot of the character's brain.
    static HeldCommand* hold(const char* name, s32 slot)
    {
        AIBrain& brain = brainOf(name);
        // The slot owns its command, so the old one is deleted before the pointer is replaced.
        // Holding the same slot twice would therefore add a name to deletedHeld() before the
        // command under test has run. The pointer returned is good until the slot is filled again.
        delete brain.commands[slot];
        auto* held = new HeldCommand(brain, name);
        brain.commands[slot] = held;
        return held;
    }

    // The player, a walker standing at (x, 0, 0) carrying that much fairy dust.
    static Combat* makePlayer(f32 x, f32 fairyDust = 0.0f)
    {
        Combat* player = commandfighters::CommandFighters::player("walker", {x, 0.0f, 0.0f});
        if (player)
            player->dustPouch.fairyDust = fairyDust;
        return player;
    }

    Scheduler scheduler;
    commandfighters::CommandFighters fighters;
};

// --- AI commands --------------------------------------------------------------------------------

struct CommandCase {
    const char* what;
    s32 type;
    s32 slot;
};

// Patrol and the two commands that go to a point use the idle slot; the others, which react to a
// target, use the see-player slot. The number is what getType() must answer for the command that
// was built.
const CommandCase kCommandCases[] = {
    {"cAICommand_Seek_And_Destroy", 1, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Flee_Target", 2, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Patrol", 4, AIBrain::SLOT_IDLE},
    {"cAICommand_Go_To_Point", 5, AIBrain::SLOT_IDLE},
    {"cAICommand_Stand_Ground", 6, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Stand_Ground_Temporary", 7, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Attack_When_Approached", 8, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Hit_And_Run", 9, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Projectile_Attack", 11, AIBrain::SLOT_SEE_PLAYER},
    {"cAICommand_Navigate_To_Point", 12, AIBrain::SLOT_IDLE},
};

class AICommandType : public AICommandsTest, public testing::WithParamInterface<CommandCase> {};

// Each command empties its own slot of the named character's brain and builds its type there;
// the other slot keeps its command.
TEST_P(AICommandType, FillsItsSlotWithItsType)
{
    const CommandCase& c = GetParam();
    const s32 other = c.slot == AIBrain::SLOT_IDLE ? AIBrain::SLOT_SEE_PLAYER : AIBrain::SLOT_IDLE;
    hold("orc", c.slot);
    HeldCommand* kept = hold("orc", other);
    HeldCommand* goblins = hold("goblin", c.slot);
    // The capitals show that names are matched without regard to case. A group called "orc" holds
    // the goblin, so the command held there would be deleted if the name were resolved as a group.
    const std::string call = std::string(c.what) + "({npc = 'ORC', sightRadius = 30})";
    ASSERT_EQ(run(call.c_str()), "");

    // One deletion only: the orc's command in the slot that this command fills.
    EXPECT_EQ(deletedHeld(), std::vector<std::string>{"orc"});
    EXPECT_EQ(brainOf("orc").command(other), kept);
    EXPECT_EQ(brainOf("goblin").command(c.slot), goblins) << "the group of the same name is not used";
    if (const AICommand* made = brainOf("orc").command(c.slot)) {
        EXPECT_EQ(made->getType(), c.type);
        EXPECT_FLOAT_EQ(character("orc").aiStats.sightRadius.get(), 30.0f)
            << "its table retunes the character";
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, AICommandType, testing::ValuesIn(kCommandCases), caseName<CommandCase>);

TEST_F(AICommandsTest, ReplacingTheActiveCommandStopsItAndLeavesNoneActive)
{
    AIBrain& brain = brainOf("orc");
    HeldCommand* idle = hold("orc", AIBrain::SLOT_IDLE);
    hold("orc", AIBrain::SLOT_SEE_PLAYER);
    // The idle command is made the active one by hand, so the two calls below replace first a
    // command that is not active and then the one that is.
    brain.activeSlot = AIBrain::SLOT_IDLE;
    idle->start();

    ASSERT_EQ(run("cAICommand_Seek_And_Destroy({npc = 'orc'})"), "");
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_IDLE) << "a command of the other slot stays active";
    EXPECT_EQ(deletedHeld(), std::vector<std::string>{"orc"});
    // Read at this point because the patrol below fills the same slot and deletes this command.
    EXPECT_FALSE(idle->stopped);

    ASSERT_EQ(run("cAICommand_Patrol({npc = 'orc'})"), "");
    // Nothing takes over by itself: the new patrol sits in its slot, but no slot is active.
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_NONE);
    EXPECT_EQ(deletedHeld().size(), 2u);
}

// The active command is stopped before it goes.
TEST_F(AICommandsTest, TheActiveCommandIsStoppedBeforeItIsDeleted)
{
    AIBrain& brain = brainOf("orc");
    // A flag inside the command would be gone with it, so this one writes to a string that
    // outlives it, and the order of the words is the order of the calls.
    class Watched final : public AICommand {
    public:
        Watched(AIBrain& brain, std::string& log) : AICommand(brain), log(log) {}
        ~Watched() override { log += "deleted"; }
        void stop() override { log += "stopped "; }
        // The same type as the command that replaces it: an equal type does not keep the old
        // command in place.
        s32 getType() const override { return AICOMMAND_GO_TO_POINT; }
        std::string& log;
    };
    std::string log;
    delete brain.commands[AIBrain::SLOT_IDLE];
    brain.commands[AIBrain::SLOT_IDLE] = new Watched(brain, log);
    brain.activeSlot = AIBrain::SLOT_IDLE;
    ASSERT_EQ(run("cAICommand_Go_To_Point({npc = 'orc'})"), "");
    EXPECT_EQ(log, "stopped deleted");
}

struct TargetCase {
    const char* what;
    const char* call;
    const char* commanded; // the characters whose see-player command was replaced, in name order
};

// "orc" is a template and also a group holding the goblin; the template wins. "ghost" has no
// object, and its group, which holds the orc, is not tried instead. Of "band" only goblin and orc
// remain, since ghost has no object, brute no brain, and crate and lamp are no characters. The
// group attack reaches the orc through npc1 and again through "pair"; it is listed once, because
// only the deletion of a held command is noted. shadow is passed over, and the plain npc key is
// not read there.
const TargetCase kTargetCases[] = {
    {"template before group", "cAICommand_Seek_And_Destroy({npc = 'orc'})", "orc"},
    {"template without object hides its group", "cAICommand_Seek_And_Destroy({npc = 'ghost'})", ""},
    {"group members with brains", "cAICommand_Seek_And_Destroy({npc = 'Band'})", "goblin orc"},
    {"unknown name", "cAICommand_Seek_And_Destroy({npc = 'nobody'})", ""},
    {"no name", "cAICommand_Seek_And_Destroy({})", ""},
    {"group attack names", "cAICommand_Group_Attack({npc1 = 'orc', npc3 = 'pair', npc6 = 'shadow'})",
     "goblin orc"},
    {"group attack without names", "cAICommand_Group_Attack({npc = 'orc'})", ""},
};

class AICommandTargets : public AICommandsTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(AICommandTargets, ReachOnlyLiveCharactersWithBrains)
{
    const TargetCase& c = GetParam();
    EXPECT_EQ(AIBrain::of(&character("brute")), nullptr) << "never under AI control";
    // Corpse and shadow have brains and hold a command like the others, so a command that wrongly
    // reached them would show up in the list.
    for (const char* name : {"corpse", "goblin", "orc", "shadow"})
        hold(name, AIBrain::SLOT_SEE_PLAYER);
    ASSERT_EQ(run(c.call), "");
    std::vector<std::string> names = deletedHeld();
    // Sorted so that the result does not depend on the order in which a group's members are
    // visited.
    std::sort(names.begin(), names.end());
    std::string commanded;
    for (const std::string& name : names)
        commanded += commanded.empty() ? name : " " + name;
    EXPECT_EQ(commanded, c.commanded);
}

INSTANTIATE_TEST_SUITE_P(Names, AICommandTargets, testing::ValuesIn(kTargetCases), caseName<TargetCase>);

TEST_F(AICommandsTest, ChangeStatsRereadsTheNamedCharacterOnly)
{
    // Both characters start from the same known values, so the results below can be worked out and
    // the goblin can show that it was left alone.
    for (const char* name : {"orc", "goblin"}) {
        AIStats& stats = character(name).aiStats;
        stats.sightRadius.set(10.0f);
        stats.hearingRadius.set(10.0f);
        stats.speedScale.set(1.0f);
        stats.attackRadius.set(2.0f);
    }
    // A number sets the value, while a string with a sign changes it: the hearing radius goes from
    // 10 to 10 + 5 = 15 and the speed scale from 1 to 1 - 0.5 = 0.5.
    ASSERT_EQ(
        run("cAI_Change_Stats({npc = 'orc', sightRadius = 25, hearingRadius = '+5', speedScale = '-0.5'})"),
        "");
    const AIStats& stats = character("orc").aiStats;
    EXPECT_FLOAT_EQ(stats.sightRadius.get(), 25.0f);
    EXPECT_FLOAT_EQ(stats.hearingRadius.get(), 15.0f);
    EXPECT_FLOAT_EQ(stats.speedScale.get(), 0.5f);
    EXPECT_FLOAT_EQ(stats.attackRadius.get(), 2.0f) << "a key the table lacks keeps its value";

    ASSERT_EQ(run("cAI_Change_Stats({npc = 'pair', sightRadius = 99})"), ""); // a group: nothing
    EXPECT_FLOAT_EQ(character("goblin").aiStats.sightRadius.get(), 10.0f);
    // The lamp has a live object but no stats to change, and the call must still end without an
    // error.
    EXPECT_EQ(run("cAI_Change_Stats({npc = 'lamp', sightRadius = 99})"), "");
}

TEST_F(AICommandsTest, DisableLeapAttackNeedsNoArgument)
{
    // Switched on first, so that the check below cannot pass on a setting that was off already.
    AIGeneralSettings::instance().leapAttackEnabled = true;
    ASSERT_EQ(run("cLevel_Disable_Leap_Attack()"), "");
    EXPECT_FALSE(AIGeneralSettings::instance().leapAttackEnabled);
}

// --- Queries ------------------------------------------------------------------------------------

struct QueryCase {
    const char* what;
    // A text that is not empty ends with a comma, because ask() writes the callbacks right behind
    // it.
    const char* call; // the parameters before the callbacks
    const char* ran;  // "yes", "no" or "" (neither)
};

class AIQuery : public AICommandsTest, public testing::WithParamInterface<QueryCase> {
protected:
    std::string ask(const char* command)
    {
        // For "extraCondition = 'handheld'," this gives cQuery_If_Console({extraCondition =
        // 'handheld', onTrue = 'yes', onFalse = 'no'}).
        const std::string call =
            std::string(command) + "({" + GetParam().call + " onTrue = 'yes', onFalse = 'no'})";
        const std::string error = run(call.c_str());
        // A script error is returned in place of the answer, so a call that failed cannot pass for
        // one that ran neither callback.
        return error.empty() ? ranScripts() : error;
    }
};

class ConsoleQuery : public AIQuery {};

TEST_P(ConsoleQuery, RunsOneCallback)
{
    EXPECT_EQ(ask("cQuery_If_Console"), GetParam().ran);
}

// No condition and an empty one both hold. Otherwise the text has to name the platform, in any mix
// of capitals.
const QueryCase kConsoleCases[] = {
    {"no condition", "", "yes"},
    {"empty condition", "extraCondition = '',", "yes"},
    {"this platform in any case", "extraCondition = 'CoNsOlE',", "yes"},
    {"another platform", "extraCondition = 'handheld',", "no"},
};

INSTANTIATE_TEST_SUITE_P(Conditions, ConsoleQuery, testing::ValuesIn(kConsoleCases), caseName<QueryCase>);

struct ManaCase {
    const char* what;
    bool player;
    f32 fairyDust;
    std::vector<u32> levels; // the fairy-dust level table's counts
    const char* amount;      // null: none given
    const char* ran;
};

// The store is measured in whole points against the second level's count: 10 of 30 is enough,
// while 9.9 counts as 9 and is not. Only "full", in any case, asks for the whole capacity, so 10
// of 30 fails there and 30 of 30 passes; another word such as "half" is treated as if no amount
// were given. The capacity is never below 1, which makes a single point a full store for the
// counts {0, 0} and also for {30}, which has no second level.
const ManaCase kManaCases[] = {
    {"10 of 30 is enough", true, 10.0f, {0, 30, 100}, nullptr, "yes"},
    {"10 of 30 for any amount", true, 10.0f, {0, 30}, "half", "yes"},
    {"10 of 30 is not full", true, 10.0f, {0, 30}, "FULL", "no"},
    {"9.9 counts as 9", true, 9.9f, {0, 30}, nullptr, "no"},
    {"full store", true, 30.0f, {0, 30, 100}, "full", "yes"},
    {"capacity below one counts as one", true, 1.0f, {0, 0}, "full", "yes"},
    {"no second level counts as one", true, 1.0f, {30}, "full", "yes"},
    {"no player has none", false, 30.0f, {0, 30}, nullptr, "no"},
};

class ManaQuery : public AICommandsTest, public testing::WithParamInterface<ManaCase> {};

TEST_P(ManaQuery, ComparesTheFillRatio)
{
    const ManaCase& c = GetParam();
    // In the row without a player the 30 points are never handed to anyone, and the query has to
    // answer as for an empty store.
    if (c.player)
        ASSERT_NE(makePlayer(0.0f, c.fairyDust), nullptr);
    // The level table is global and may hold other levels already, so it is emptied before the
    // row's counts go in.
    combatGlobals().trollPowerLevels.clear();
    for (u32 count : c.levels)
        combatGlobals().trollPowerLevels.push_back({count, 0.0f, 0.0f});
    std::string call = "cQuery_If_Player_Has_Mana({onTrue = 'yes', onFalse = 'no'";
    // A null amount leaves the key out of the table altogether, which is a different input from an
    // empty text.
    if (c.amount)
        call += std::string(", amount = '") + c.amount + "'";
    ASSERT_EQ(run((call + "})").c_str()), "");
    EXPECT_EQ(ranScripts(), c.ran);
}

INSTANTIATE_TEST_SUITE_P(Stores, ManaQuery, testing::ValuesIn(kManaCases), caseName<ManaCase>);

class SpawnedQuery : public AIQuery {};

TEST_P(SpawnedQuery, AsksTheTemplateOrEveryMember)
{
    EXPECT_EQ(ask("cQuery_If_Objects_Spawned"), GetParam().ran);
}

// "ghost" answers no as a template without an object, although its group holds the live orc.
// "band" fails on ghost alone, as its other members are live. An empty group answers yes, since no
// member is missing. A name that is unknown or not given runs neither callback.
const QueryCase kSpawnedCases[] = {
    {"live template", "targetObject = 'orc',", "yes"},
    {"template without object before its group", "targetObject = 'ghost',", "no"},
    {"every member live", "targetObject = 'pair',", "yes"},
    {"a member without object", "targetObject = 'band',", "no"},
    {"empty group", "targetObject = 'empty',", "yes"},
    {"unknown name", "targetObject = 'nobody',", ""},
    {"no name", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Targets, SpawnedQuery, testing::ValuesIn(kSpawnedCases), caseName<QueryCase>);

// Combat characters: orc at 1, corpse (dead) at 2, goblin at 4, shadow (excluded) at 0, brute at
// 20; breakable props: crate at 3, rubble (dead) at 1; the unspawned ghost placed at 9; marker 7
// at 4; the player, a fighting character itself, at 20 in the cases whose names mention it.
class RadiusQuery : public AIQuery {};

// The centre is the target object, or the marker when no such object is known, or the player when
// neither is given. With none of them, neither callback runs.
TEST_P(RadiusQuery, CountsTheCandidates)
{
    // The row's name decides the set-up: a row that needs the player must have "player", in small
    // letters, in its text.
    if (std::string(GetParam().what).find("player") != std::string::npos)
        ASSERT_NE(makePlayer(20.0f), nullptr);
    EXPECT_EQ(ask("cQuery_If_Objects_In_Radius"), GetParam().ran);
}

// Without a radius distance does not matter: orc, goblin, brute and player make 4 live characters.
// A minimum of 4.9 is cut to 4 and holds, 5 fails until the corpse is counted too, and 6 still
// fails because shadow never counts. The target itself counts. From the orc at 1, the goblin at 4
// is exactly 3 away, so radius 3 misses it and 3.5 finds it. From ghost's placement at 9 the
// goblin is 5 away, inside 5.5. A minimum of -1 turns into a huge unsigned count that is never
// reached.
const QueryCase kRadiusCases[] = {
    {"radius 0 minimum 0 always holds with a player", "objType = 'combat',", "yes"},
    {"every live counted character with a player", "objType = 'Combat', minObjectsForTrue = 4.9,", "yes"},
    {"one too many with a player", "objType = 'combat', minObjectsForTrue = 5,", "no"},
    {"the dead too with a player", "objType = 'combat', requireAlive = false, minObjectsForTrue = 5,", "yes"},
    {"never the excluded with a player", "objType = 'combat', requireAlive = false, minObjectsForTrue = 6,",
     "no"},
    {"strictly inside", "targetObject = 'orc', objType = 'combat', radius = 3, minObjectsForTrue = 2,", "no"},
    {"inside", "targetObject = 'orc', objType = 'combat', radius = 3.5, minObjectsForTrue = 2,", "yes"},
    {"unspawned template at its placement",
     "targetObject = 'ghost', objType = 'combat', radius = 5.5, "
     "minObjectsForTrue = 1,",
     "yes"},
    {"marker centre", "targetMarker = 'spot.7', objType = 'combat', radius = 1, minObjectsForTrue = 1,",
     "yes"},
    {"unknown target falls to the marker",
     "targetObject = 'nobody', targetMarker = 'spot.7', objType = 'combat', "
     "radius = 1, minObjectsForTrue = 1,",
     "yes"},
    {"player centre", "objType = 'combat', radius = 1, minObjectsForTrue = 2,", "yes"},
    {"live props", "targetObject = 'orc', objType = 'SMASHABLE', minObjectsForTrue = 2,", "no"},
    {"every prop",
     "targetObject = 'orc', objType = 'smashable', requireAlive = false, minObjectsForTrue = 2,", "yes"},
    {"negative minimum is a large count", "targetObject = 'orc', objType = 'combat', minObjectsForTrue = -1,",
     "no"},
    {"no centre", "objType = 'combat',", ""},
    {"no type", "targetObject = 'orc',", ""},
    {"unknown type", "targetObject = 'orc', objType = 'actor',", ""},
};

INSTANTIATE_TEST_SUITE_P(Counts, RadiusQuery, testing::ValuesIn(kRadiusCases), caseName<QueryCase>);

} // namespace
