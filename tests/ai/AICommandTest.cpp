// The AI commands' base: statistics retuned from a command's table, the target position on its
// leash, the factories' empty types and defaults tables, and the wince command's state gate.
#include "ai/AICommand.h"

#include "ai/AIBrain.h"
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatState.h"
#include "script/LuaRef.h"
#include "tests/combat/CombatLifeFixture.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The base's own behaviour, with a type of its own.
class PlainCommand final : public AICommand {
public:
    using AICommand::AICommand;
    // A type of its own is all this class adds, so the tests exercise the base's readParams and
    // getTargetPosition unchanged.
    s32 getType() const override { return AICOMMAND_SEEK_AND_DESTROY; }
};

class AICommandTest : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        // Has to come before a test makes its first enemy: the tests take a brain from AIBrain::of
        // as soon as enemy() returns.
        aiBrain::install();
    }

    // A character under AI control, standing on the ground. The tests dereference AIBrain::of on
    // the result, so the switch to kControlModeAI must have left it with a brain.
    Combat* enemy(const Vec3& at = {0.0f, 0.0f, 0.0f})
    {
        Combat* made = character("ctl_fighter", at);
        made->setControlMode(kControlModeAI, false);
        made->control()->setState(CS_GROUND);
        return made;
    }
    // The source is a Lua table constructor such as "{attackRadius = 4}". It is assigned to one
    // global that the next call overwrites, and a script that fails shows up as a non-empty error
    // text.
    LuaRef table(const char* source)
    {
        const std::string code = std::string("command_table = ") + source;
        EXPECT_EQ(runScript(g_luaState, code.c_str()), "");
        return LuaRef::fromGlobalPath("command_table");
    }
};

TEST_F(AICommandTest, ATablesStatisticKeysRetuneTheCharacter)
{
    Combat* goblin = enemy();
    goblin->aiStats.sightRadius.set(10.0f);
    goblin->aiStats.attackRadius.set(2.0f);
    PlainCommand command(*AIBrain::of(goblin));
    // A string with a sign is an offset from the current value, so '+2' takes 10 to 12, while a
    // plain number replaces it, so 4 takes the place of 2.
    command.readParams(table("{sightRadius = '+2', attackRadius = 4}"));
    EXPECT_FLOAT_EQ(goblin->aiStats.sightRadius.get(), 12.0f);
    EXPECT_FLOAT_EQ(goblin->aiStats.attackRadius.get(), 4.0f);
}

struct LeashCase {
    const char* name;
    f32 leash;   // "doNotGoFurtherThan"
    f32 playerX; // the home point is the origin
    f32 expectX;
};

// The target position is the player's, or home when he stands more than the leash from home.
TEST_F(AICommandTest, TheTargetPositionKeepsToTheLeash)
{
    // A leash of zero is no limit here, so a player 30 away is still the target. The limit itself
    // counts as inside: 10 on a leash of 10 gives the player, 10.5 gives home at 0.
    const LeashCase cases[] = {
        {"no leash", 0.0f, 30.0f, 30.0f},
        {"inside", 10.0f, 8.0f, 8.0f},
        {"at the leash", 10.0f, 10.0f, 10.0f},
        {"beyond", 10.0f, 10.5f, 0.0f},
    };
    Combat* goblin = enemy();
    // The expected 0 of the "beyond" case is the home point, which is where the enemy was made.
    ASSERT_FLOAT_EQ(goblin->homePoint.x, 0.0f);
    Combat* player = character("ctl_fighter", {1.0f, 0.0f, 0.0f});
    Combat::becomePlayer(player, 0, false);
    PlainCommand command(*AIBrain::of(goblin));
    // From x = 3 a player at 10.5 is only 7.5 away, inside the leash of 10; measured from there,
    // the last case would give 10.5 and not 0.
    goblin->setPosition({3.0f, 0.0f, 0.0f}); // the leash counts from home, not from here
    for (const LeashCase& c : cases) {
        goblin->aiStats.doNotGoFurtherThan.set(c.leash);
        player->setPosition({c.playerX, 0.0f, 0.0f});
        // No case expects -1, so a call that wrote nothing would fail in each of them.
        Vec3 out = {-1.0f, -1.0f, -1.0f};
        command.getTargetPosition(out);
        EXPECT_NEAR(out.x, c.expectX, 1e-4f) << c.name;
    }
}

TEST_F(AICommandTest, WithoutATargetThePositionIsLeftAlone)
{
    Combat* goblin = enemy();
    PlainCommand command(*AIBrain::of(goblin));
    // No player exists in this test, so the caller's own values must come back; a caller therefore
    // has to fill the vector before the call.
    Vec3 out = {7.0f, 8.0f, 9.0f};
    command.getTargetPosition(out);
    EXPECT_FLOAT_EQ(out.x, 7.0f);
    EXPECT_FLOAT_EQ(out.z, 9.0f);
}

TEST_F(AICommandTest, TypesWithoutACommandBuildNothing)
{
    AIBrain& brain = *AIBrain::of(enemy());
    const LuaRef empty = table("{}");
    // 0 and 13 lie just outside the range 1 to 12, and 3 is the gap within it. All three lookups
    // must agree that such a type has nothing.
    for (s32 type : {0, 3, 13, 14, -1, 1000}) {
        EXPECT_EQ(AICommand::createDefault(type, empty, brain), nullptr) << type;
        EXPECT_EQ(AICommand::createFromDefs(type, brain), nullptr) << type;
        EXPECT_EQ(AICommand::defaultsTableName(type), nullptr) << type;
    }
}

TEST_F(AICommandTest, EveryBuildableTypeNamesItsDefaultsTable)
{
    const struct {
        s32 type;
        const char* table;
    } cases[] = {
        {1, "Game_CmdDefs.AICommand_Seek_And_Destroy"},
        {2, "Game_CmdDefs.AICommand_Flee_Target"},
        {4, "Game_CmdDefs.AICommand_Patrol"},
        {5, "Game_CmdDefs.AICommand_Go_To_Point"},
        {6, "Game_CmdDefs.AICommand_Stand_Ground"},
        {7, "Game_CmdDefs.AICommand_Stand_Ground_Temporary"},
        {8, "Game_CmdDefs.AICommand_Attack_When_Approached"},
        {9, "Game_CmdDefs.AICommand_Hit_And_Run"},
        {10, "Game_CmdDefs.AICommand_Group_Attack"},
        {11, "Game_CmdDefs.AICommand_Projectile_Attack"},
        {12, "Game_CmdDefs.AICommand_Navigate_To_Point"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(AICommand::defaultsTableName(c.type), c.table) << c.type;
}

// A defaults table that is missing reads as empty: its keys are not looked up anywhere else (such
// as the globals, where the walk stopped).
TEST_F(AICommandTest, AMissingDefaultsTableReadsAsEmpty)
{
    Combat* goblin = enemy();
    goblin->aiStats.sightRadius.set(10.0f);
    // The global is bait: a lookup that fell through from the missing table to the globals would
    // set the radius to 99 instead of leaving it at 10.
    ASSERT_EQ(runScript(g_luaState, "sightRadius = 99 Game_CmdDefs = nil"), "");
    AIBrain& brain = *AIBrain::of(goblin);
    for (s32 type = 1; type <= 12; ++type) {
        // Type 3 lies in this range and builds nothing, so a null result is allowed here.
        const std::unique_ptr<AICommand> made(AICommand::createFromDefs(type, brain));
        if (made)
            EXPECT_EQ(made->getType(), type);
    }
    EXPECT_FLOAT_EQ(goblin->aiStats.sightRadius.get(), 10.0f);

    // With the table now present, '+1' is added to the radius of 10 that the loop left untouched,
    // giving 11.
    ASSERT_EQ(runScript(g_luaState, "Game_CmdDefs = {AICommand_Seek_And_Destroy = {sightRadius = '+1'}}"),
              "");
    const std::unique_ptr<AICommand> seek(AICommand::createFromDefs(AICOMMAND_SEEK_AND_DESTROY, brain));
    if (seek)
        EXPECT_FLOAT_EQ(goblin->aiStats.sightRadius.get(), 11.0f) << "the table found is read";
}

// --- the wince ---------------------------------------------------------------------------------

struct WinceCase {
    // The state the character is put in before the wince starts; plays tells whether the wince
    // then takes it into CS_CUSTOMANIM.
    s32 state;
    bool plays;
};

class AICommandWince : public AICommandTest, public testing::WithParamInterface<WinceCase> {};

// From CS_DOWN (21) to CS_SLEEP (34) the character is not free to wince.
TEST_P(AICommandWince, PlaysOnlyOutsideTheHeldStates)
{
    Combat* goblin = enemy();
    CombatControl& control = *goblin->control();
    control.setState(GetParam().state, false);
    // Read back from the control, so the check after stop() compares with what the control itself
    // reported before the wince.
    const s32 held = control.getEffectiveState();
    AICommand& wince = *AIBrain::of(goblin)->command(AIBrain::SLOT_WINCE);
    wince.start();
    // The command counts as running even when the state kept the animation from playing, so stop()
    // must also cope with a wince that never showed.
    EXPECT_TRUE(wince.running);
    EXPECT_EQ(control.getEffectiveState() == CS_CUSTOMANIM, GetParam().plays);

    wince.stop();
    EXPECT_FALSE(wince.running);
    // A wince that played ends in CS_GROUND, even when it began in CS_ATTACK or CS_MANA: the
    // earlier state is not restored.
    EXPECT_EQ(control.getEffectiveState(), GetParam().plays ? CS_GROUND : held)
        << "stopping outside the custom animation changes no state";
}

std::vector<WinceCase> winceCases()
{
    std::vector<WinceCase> cases = {{CS_GROUND, true}, {CS_ATTACK, true}, {CS_MANA, true}};
    // Both ends are included, so the 14 held states and the three free ones make 17 cases. A state
    // inserted between the two ends joins the held ones by itself.
    for (s32 state = CS_DOWN; state <= CS_SLEEP; ++state)
        cases.push_back({state, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(States, AICommandWince, testing::ValuesIn(winceCases()));

} // namespace
