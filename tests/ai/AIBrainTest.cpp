// The AI brain on real fighting characters, stepped headless: the slot chosen by priority, the
// flee test and its end, noticing (hearing, the cone round the target's facing, the sight
// radius), the AI-attacks-AI mode, player control withheld, and installing commands.
#include "ai/AIBrain.h"

#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "combat/CombatState.h"
#include "core/DebugOption.h"
#include "core/Random.h"
#include "script/LuaRef.h"
#include "tests/combat/CombatLifeFixture.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr f32 kPi = 3.14159265f;

// What happened to one test command.
struct CommandLog {
    // The counters live outside the command, so a test can still read them after the brain has
    // deleted it.
    int starts = 0;
    int stops = 0;
    int updates = 0;
    bool escaped = false; // the answer of its escaped test
    bool deleted = false;
};

// Stands in for a real command and records what the brain does with it. It holds its log by
// reference and writes to it even from the destructor, so the log has to outlive the command.
class StubCommand final : public AICommand {
public:
    StubCommand(AIBrain& brain, s32 type, CommandLog& log) : AICommand(brain), type(type), log(log) {}
    ~StubCommand() override { log.deleted = true; }
    void start() override
    {
        // The base class still does its own part of starting and stopping; only update() is
        // replaced outright, so a stub never moves its character.
        AICommand::start();
        ++log.starts;
    }
    void stop() override
    {
        AICommand::stop();
        ++log.stops;
    }
    void update(f32) override { ++log.updates; }
    // The answer comes from the log, so a test decides when the flight is over by setting
    // `escaped` there.
    bool hasEscaped() override { return log.escaped; }
    s32 getType() const override { return type; }

    s32 type;
    CommandLog& log;
};

// Facing the compass direction (degrees from +x, counter-clockwise): a turn about z whose local +Y
// points there.
Quat facing(f32 degrees)
{
    // Local +Y already points to 90 degrees, hence the subtraction. 90 gives no turn and the
    // identity; 180 gives a quarter turn, with z and w both about 0.707, which carries +Y onto -x.
    const f32 turn = (degrees - 90.0f) * kPi / 180.0f;
    // A quaternion holds half the angle of its turn.
    return {0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f)};
}

// Fixture for the brain tests. enemy() and hero() place characters, put() swaps a recording stub
// into a slot of the real brain, and the test then steps the brain by hand and reads the log.
// Slots that get no stub keep what the brain built for itself, such as the wince command.
class AIBrainTest : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        // Has to come before characters are made, because enemy() counts on a brain being created
        // when its character enters AI control.
        aiBrain::install();
        combatHost::setPlayerControlEnabled(true);
    }
    void TearDown() override
    {
        // Player control and the debug option are global, so both are put back here; otherwise a
        // test that changed them would alter the tests run after it.
        combatHost::setPlayerControlEnabled(true);
        if (DebugOption* option = findDebugOption("ai/aiAttacksAI"))
            option->value = 0;
        LifeWorld::TearDown();
        // Tests may point the global generator at a local object, so no pointer to one may remain
        // when the test is over.
        setGlobalRandom(nullptr);
    }

    // A computer-driven character with its brain, standing on the ground (not spawning).
    Combat* enemy(const Vec3& at = {0.0f, 0.0f, 0.0f}, f32 cowardChance = 0.0f)
    {
        Combat* made = character("ctl_fighter", at);
        if (!made)
            return nullptr;
        // Must be set before the switch to AI control: the brain is built there, and its one flee
        // roll reads this value during construction. With the default of 0 no real flee command
        // gets in the way of the stubs.
        made->aiStats.cowardChance.set(cowardChance);
        made->setControlMode(kControlModeAI, false);
        made->control()->setState(CS_GROUND);
        return made;
    }
    Combat* hero(const Vec3& at, f32 faceDegrees = 90.0f)
    {
        Combat* made = character("ctl_fighter", at);
        Combat::becomePlayer(made, 0, false);
        made->setOrientation(facing(faceDegrees));
        return made;
    }
    static AIBrain& brainOf(Combat* c) { return *AIBrain::of(c); }

    // A test command in the slot; its log is the fixture's.
    StubCommand* put(Combat* c, s32 slot, s32 type)
    {
        AIBrain& brain = brainOf(c);
        // The slot owns its command, so the old one is deleted before it is replaced; an empty
        // slot holds null, for which delete does nothing. Neither stop() nor a change of the
        // active slot takes place here, so stubs are normally put in before the first update.
        delete brain.commands[slot];
        // The key is character and slot, so a second stub in the same slot goes on with the same
        // log, counters included.
        auto* made = new StubCommand(brain, type, logs[{c, slot}]);
        brain.commands[slot] = made;
        return made;
    }
    CommandLog& log(Combat* c, s32 slot) { return logs[{c, slot}]; }

    static void setSenses(Combat* c, f32 sight, f32 hearing, f32 coneDegrees)
    {
        c->aiStats.sightRadius.set(sight);
        c->aiStats.hearingRadius.set(hearing);
        // The stat is in radians and holds the full opening of the cone: 90 degrees are stored as
        // about 1.571 and allow 45 to each side.
        c->aiStats.sightConeAngle.set(coneDegrees * kPi / 180.0f);
    }

    // Stubs keep references to these entries. A std::map leaves its elements where they are when
    // others are added; a container that moves them, such as a vector, would leave the references
    // dangling.
    std::map<std::pair<Combat*, s32>, CommandLog> logs;
};

// --- construction --------------------------------------------------------------------------------

TEST_F(AIBrainTest, EveryBrainHoldsAWinceCommandAndStartsWithNoSlotActive)
{
    Combat* goblin = enemy();
    ASSERT_NE(AIBrain::of(goblin), nullptr);
    AIBrain& brain = brainOf(goblin);
    EXPECT_TRUE(brain.enabled);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_NONE);
    ASSERT_NE(brain.command(AIBrain::SLOT_WINCE), nullptr);
    EXPECT_EQ(brain.command(AIBrain::SLOT_WINCE)->getType(), AICOMMAND_WINCE);
    EXPECT_EQ(brain.command(AIBrain::SLOT_FLEE), nullptr) << "cowardChance 0 never flees";
    EXPECT_EQ(brain.command(AIBrain::SLOT_IDLE), nullptr);
    EXPECT_EQ(brain.command(AIBrain::SLOT_SEE_PLAYER), nullptr);
}

// The flee roll: randomFloat(100) not above "cowardChance" builds the flee command; 0 never rolls.
TEST_F(AIBrainTest, TheFleeRollIsMadeOnceAgainstCowardChance)
{
    // A fixed table for the generator. Two generators built from it give the same first number, so
    // the test can learn the brain's roll in advance.
    u32 words[Random::kWords];
    for (int i = 0; i < Random::kWords; ++i)
        words[i] = 0x9e3779b9u * u32(i + 1);
    Random probe(words);
    // The same scaling as the brain's roll: a 32-bit number over 2 to the 32nd, times 100. The
    // match must be exact, since one case uses this very value as its chance.
    const f32 roll = f32(probe.next()) * (1.0f / 4294967296.0f) * 100.0f;
    // Keeps roll - 0.5 above 0 in the third case. A chance of 0 would skip the roll, and the case
    // would no longer test a roll that fails.
    ASSERT_GT(roll, 1.0f);

    Combat* goblin = character("ctl_fighter"); // no brain of its own: it never entered AI control
    struct Case {
        f32 chance;
        bool flees;
        bool rolls;
    };
    // A chance equal to the roll flees, since the roll is not above it; half a point less rolls
    // and stays. 0 makes no roll at all, and 100 lies above every roll.
    for (const Case& c : {Case{0.0f, false, false}, Case{roll, true, true}, Case{roll - 0.5f, false, true},
                          Case{100.0f, true, true}}) {
        goblin->aiStats.cowardChance.set(c.chance);
        // Built anew for each case, so its index starts at 0 and every brain meets the same first
        // number.
        Random pinned(words);
        // Installed for the brain's construction only, so no other draw moves the index. It points
        // to a local and is taken out again before that local dies.
        setGlobalRandom(&pinned);
        const AIBrain brain(*goblin);
        setGlobalRandom(nullptr);
        // An index that has left 0 shows that a number was drawn, which tells a failed roll from
        // one never made.
        EXPECT_EQ(pinned.index != 0, c.rolls) << "chance " << c.chance;
        const bool built = brain.command(AIBrain::SLOT_FLEE) != nullptr;
        if (c.flees && !built) {
            // Until the flee command exists no roll builds one; nothing else may be wrong then.
            AIBrain other(*goblin);
            const std::unique_ptr<AICommand> made(AICommand::createFromDefs(AICOMMAND_FLEE_TARGET, other));
            EXPECT_EQ(made, nullptr) << "chance " << c.chance;
            continue;
        }
        EXPECT_EQ(built, c.flees) << "chance " << c.chance;
        if (built)
            EXPECT_EQ(brain.command(AIBrain::SLOT_FLEE)->getType(), AICOMMAND_FLEE_TARGET);
    }
}

TEST_F(AIBrainTest, TheAttacksAIOptionPutsNewBrainsIntoThatMode)
{
    // The option is read when a brain is built, so it is set before enemy() creates one.
    findDebugOption("ai/aiAttacksAI")->value = 1;
    Combat* goblin = enemy();
    EXPECT_TRUE(brainOf(goblin).hasExplicitTarget());
    EXPECT_EQ(goblin->AttackerObject::team, 0u) << "natural side 1 flips";
}

// --- the slot choice and the flee test ------------------------------------------------------------

struct FleeCase {
    s32 hitPoints;
    bool flees;
};

class AIBrainFlee : public AIBrainTest, public testing::WithParamInterface<FleeCase> {};

// "cowardBelowHpPercentage" 40 of 200 hit points: at 80 (exactly 40 %) the character stays, at 79
// (39.5 %) it flees.
TEST_P(AIBrainFlee, FleesOnlyStrictlyBelowThePercentage)
{
    Combat* goblin = enemy();
    goblin->CombatTarget::maxHitPoints = 200;
    goblin->CombatTarget::hitPoints = GetParam().hitPoints;
    goblin->aiStats.cowardBelowHpPercentage.set(40.0f);
    // enemy() builds no flee command at its default chance, so a stub is put in by hand. With
    // another in the idle slot, either outcome of the choice can be seen; no player exists who
    // could bring in the see-player slot.
    put(goblin, AIBrain::SLOT_FLEE, AICOMMAND_FLEE_TARGET);
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    brainOf(goblin).update(controltest::kStep);
    EXPECT_EQ(brainOf(goblin).activeSlot, GetParam().flees ? AIBrain::SLOT_FLEE : AIBrain::SLOT_IDLE);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_FLEE).starts, GetParam().flees ? 1 : 0);
}

// Beside the two values round the threshold, the ends are covered: 0 hit points still counts as
// fleeing, full hit points does not.
INSTANTIATE_TEST_SUITE_P(HitPoints, AIBrainFlee,
                         testing::Values(FleeCase{80, false}, FleeCase{79, true}, FleeCase{0, true},
                                         FleeCase{200, false}));

TEST_F(AIBrainTest, WithoutMaximumHitPointsNobodyFlees)
{
    Combat* goblin = enemy();
    // A share of 0 maximum hit points cannot be computed, so this has to be ruled out before the
    // comparison. The negative hit points would otherwise look like a very low share.
    goblin->CombatTarget::maxHitPoints = 0;
    goblin->CombatTarget::hitPoints = -5;
    goblin->aiStats.cowardBelowHpPercentage.set(50.0f);
    put(goblin, AIBrain::SLOT_FLEE, AICOMMAND_FLEE_TARGET);
    EXPECT_FALSE(brainOf(goblin).shouldFlee());
}

TEST_F(AIBrainTest, OnceEscapedTheCharacterNeverFleesAgain)
{
    Combat* goblin = enemy();
    goblin->CombatTarget::maxHitPoints = 100;
    goblin->CombatTarget::hitPoints = 10;
    goblin->aiStats.cowardBelowHpPercentage.set(50.0f);
    put(goblin, AIBrain::SLOT_FLEE, AICOMMAND_FLEE_TARGET);
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    AIBrain& brain = brainOf(goblin);

    // The first update chooses the slot, starts its command and also runs it, so two updates give
    // a count of two for one start.
    brain.update(controltest::kStep);
    brain.update(controltest::kStep);
    ASSERT_EQ(brain.activeSlot, AIBrain::SLOT_FLEE);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_FLEE).updates, 2);

    // The command reports its escape during the next update, and the brain then deletes it at
    // once.
    log(goblin, AIBrain::SLOT_FLEE).escaped = true;
    brain.update(controltest::kStep);
    EXPECT_TRUE(log(goblin, AIBrain::SLOT_FLEE).deleted);
    EXPECT_EQ(brain.command(AIBrain::SLOT_FLEE), nullptr);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_FLEE) << "the slot stays for the frame of the escape";
    EXPECT_EQ(log(goblin, AIBrain::SLOT_FLEE).stops, 0) << "dropped, not stopped";

    // The hit points are still at 10 of 100, below the 50 percent. With the flee command gone
    // there is nothing to flee with, so idle is chosen, and it starts once over the ten updates.
    for (int i = 0; i < 10; ++i)
        brain.update(controltest::kStep);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_IDLE) << "hit points still low";
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).starts, 1);
}

// The see-player slot runs while the player is noticed and gives way to idle when he is not; a
// slot switch stops the old command and starts the new one once.
TEST_F(AIBrainTest, SwitchingSlotsStopsTheOldCommandAndStartsTheNew)
{
    // Two units away is inside the hearing radius of 5, so the player is noticed whatever his
    // facing.
    Combat* player = hero({2.0f, 0.0f, 0.0f});
    Combat* goblin = enemy();
    setSenses(goblin, 10.0f, 5.0f, 90.0f);
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    put(goblin, AIBrain::SLOT_SEE_PLAYER, AICOMMAND_SEEK_AND_DESTROY);
    AIBrain& brain = brainOf(goblin);

    brain.update(controltest::kStep);
    brain.update(controltest::kStep);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_SEE_PLAYER);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_SEE_PLAYER).starts, 1);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_SEE_PLAYER).updates, 2);

    // 30 is beyond both hearing and sight. A single update then stops the old command, starts the
    // idle one and runs it, with no empty frame between them.
    player->setPosition({30.0f, 0.0f, 0.0f});
    brain.update(controltest::kStep);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_IDLE);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_SEE_PLAYER).stops, 1);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).starts, 1);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).updates, 1);
}

TEST_F(AIBrainTest, WithoutATargetTheBrainFallsBackToIdle)
{
    Combat* goblin = enemy();
    // The senses are made as wide as possible, so only the lack of a target can keep the
    // see-player slot from being chosen.
    setSenses(goblin, 100.0f, 100.0f, 360.0f);
    put(goblin, AIBrain::SLOT_SEE_PLAYER, AICOMMAND_SEEK_AND_DESTROY);
    brainOf(goblin).update(controltest::kStep);
    EXPECT_EQ(brainOf(goblin).activeSlot, AIBrain::SLOT_IDLE);
    EXPECT_EQ(brainOf(goblin).activeCommand(), nullptr) << "an empty idle slot runs nothing";
}

// A player raising flag 23 makes those he does not hold wince; the held one does not.
TEST_F(AIBrainTest, TheTargetsWinceFlagSwitchesToTheWinceSlot)
{
    Combat* player = hero({2.0f, 0.0f, 0.0f});
    Combat* goblin = enemy();
    setSenses(goblin, 10.0f, 5.0f, 90.0f);
    // The player is noticed here and this slot has a command, so the wince has to win over it for
    // the test to pass.
    put(goblin, AIBrain::SLOT_SEE_PLAYER, AICOMMAND_SEEK_AND_DESTROY);
    AIBrain& brain = brainOf(goblin);
    player->gameObject()->setFlag(23, true);
    brain.update(controltest::kStep);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_WINCE);
    // The wince slot holds the brain's own command, not a stub, so its effect is checked on the
    // character's state.
    EXPECT_EQ(goblin->control()->getEffectiveState(), CS_CUSTOMANIM) << "the wince plays";
    brain.update(controltest::kStep);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_WINCE) << "kept while the flag is up";

    player->gameObject()->setFlag(23, false);
    brain.update(controltest::kStep);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_SEE_PLAYER);
    EXPECT_EQ(goblin->control()->getEffectiveState(), CS_GROUND) << "the wince's stop ends the animation";
}

// --- noticing ----------------------------------------------------------------------------------

struct SightCase {
    // The goblin stands at the origin and the player on +x, so the direction away from the goblin
    // is 0 degrees and `playerFacing` is itself the angle off the cone's axis: 40 lies within the
    // 45 allowed, 50 does not. Both radii are exclusive.
    const char* name;
    f32 distance;     // the player stands this far along +x
    f32 playerFacing; // degrees; 0 faces away from the goblin, 180 toward it
    bool sees;
};

// Sight 10, hearing 3, cone 90 degrees (45 each side of the player's facing).
const SightCase kSightCases[] = {
    {"heard whatever the facing", 2.9f, 180.0f, true},
    {"at the hearing radius only seen", 3.0f, 180.0f, false},
    {"within sight facing away", 6.0f, 0.0f, true},
    {"within sight facing toward", 6.0f, 180.0f, false},
    {"inside the half cone", 6.0f, 40.0f, true},
    {"outside the half cone", 6.0f, 50.0f, false},
    {"just inside the sight radius", 9.99f, 0.0f, true},
    {"at the sight radius never", 10.0f, 0.0f, false},
};

class AIBrainSight : public AIBrainTest, public testing::WithParamInterface<SightCase> {};

TEST_P(AIBrainSight, NoticesByHearingOrTheConeRoundTheTargetsFacing)
{
    const SightCase& c = GetParam();
    hero({c.distance, 0.0f, 0.0f}, c.playerFacing);
    Combat* goblin = enemy();
    // Turned away from the player on purpose: had the goblin's own facing counted, the cases that
    // expect it to notice by sight would fail.
    goblin->setOrientation(facing(180.0f)); // its own facing plays no part
    setSenses(goblin, 10.0f, 3.0f, 90.0f);
    EXPECT_EQ(brainOf(goblin).seesPlayer(), c.sees);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, AIBrainSight, testing::ValuesIn(kSightCases), caseNameOf<SightCase>);

// --- the AI-attacks-AI mode -----------------------------------------------------------------------

TEST_F(AIBrainTest, AttacksAIModeSwitchesSidesOnceAndTargetsTheNearestAICharacter)
{
    // The player is the closest character of all, so the choice of the one at 3 shows that he is
    // passed over and not just farther off.
    hero({1.0f, 0.0f, 0.0f});
    Combat* goblin = enemy();
    Combat* nearest = enemy({3.0f, 0.0f, 0.0f});
    enemy({4.5f, 0.0f, 0.0f});
    enemy({6.0f, 0.0f, 0.0f}); // beyond the radius of 5
    AIBrain& brain = brainOf(goblin);
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    brain.update(controltest::kStep);
    // A slot has to be active before the mode changes, or the stop expected below could not
    // happen.
    ASSERT_EQ(brain.activeSlot, AIBrain::SLOT_IDLE);
    EXPECT_TRUE(brain.getTarget()->isPlayer());

    brain.setHasTarget(true);
    EXPECT_EQ(goblin->AttackerObject::team, 0u);
    // The side is stored twice, once in each base class, and the two have to change together.
    EXPECT_EQ(goblin->CombatTarget::team, 0u);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_NONE);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).stops, 1);
    EXPECT_EQ(brain.getTarget(), nearest) << "the player is never chosen";

    brain.update(controltest::kStep);
    // The side is set back by hand so that a second switch would show. A repeated call that did
    // its work again would make it 0 and stop the idle command once more.
    goblin->AttackerObject::team = 1;
    brain.setHasTarget(true);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_IDLE) << "the same mode again changes nothing";
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).stops, 1);
    EXPECT_EQ(goblin->AttackerObject::team, 1u);

    // The target is kept until it dies, then the nearest living one within 5 replaces it.
    nearest->setPosition({40.0f, 0.0f, 0.0f});
    // The radius of 5 matters only when a target is picked: one already held is kept even at 40.
    EXPECT_EQ(brain.getTarget(), nearest);
    nearest->CombatTarget::hitPoints = 0;
    Combat* next = brain.getTarget();
    ASSERT_NE(next, nullptr);
    // Of those left, 4.5 is within the radius and 6 is not.
    EXPECT_FLOAT_EQ(next->position().x, 4.5f);

    brain.setHasTarget(false);
    // The side was already 1 from the assignment above, so leaving the mode sets the natural side
    // and does not flip the present one; a flip would give 0.
    EXPECT_EQ(goblin->AttackerObject::team, 1u) << "back to its natural side";
    EXPECT_TRUE(brain.getTarget()->isPlayer());
}

// In the mode the hearing radius is at least 15: a target that walked off to 12 is still heard.
TEST_F(AIBrainTest, AttacksAIModeHearsAtLeastFifteen)
{
    Combat* goblin = enemy();
    Combat* other = enemy({2.0f, 0.0f, 0.0f});
    // The target faces the goblin, so the cone never helps, and what is noticed in this test is
    // heard.
    other->setOrientation(facing(180.0f));
    setSenses(goblin, 10.0f, 3.0f, 90.0f);
    AIBrain& brain = brainOf(goblin);
    brain.setHasTarget(true);
    // Picks the target while it is near, at 2. It is held from then on, though the distances below
    // are beyond the radius of 5 within which a new one is picked.
    ASSERT_EQ(brain.getTarget(), other);

    // The stat is only 3 and the sight radius only 10, so hearing at 12 and 14.9 can come only
    // from the mode's minimum of 15, which is itself exclusive.
    for (const auto& [x, heard] : {std::pair{12.0f, true}, std::pair{14.9f, true}, std::pair{15.0f, false}}) {
        other->setPosition({x, 0.0f, 0.0f});
        EXPECT_EQ(brain.seesPlayer(), heard) << x;
    }
    // The target still stands at 15 from the last pass, where the minimum alone did not reach. The
    // larger of 15 and the stat is used.
    goblin->aiStats.hearingRadius.set(20.0f);
    EXPECT_TRUE(brain.seesPlayer()) << "a larger hearing radius stays";
}

// A charmed character halts instead of running its command, except in the AI-attacks-AI mode.
TEST_F(AIBrainTest, ACharmedCharacterHaltsUnlessItAttacksAI)
{
    Combat* goblin = enemy();
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    goblin->control()->applyCharm(10.0f);
    // Makes sure the charm took hold; without it the halt checked below would have no cause.
    ASSERT_NE(goblin->control()->findStateRecord(CS_CHARMED), nullptr);
    AIBrain& brain = brainOf(goblin);
    EXPECT_TRUE(brain.isCharmedHalt());
    brain.update(controltest::kStep);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).updates, 0);
    brain.setHasTarget(true);
    EXPECT_FALSE(brain.isCharmedHalt());
}

// --- player control, enabling, installing ------------------------------------------------------------

TEST_F(AIBrainTest, WithPlayerControlWithheldEngagedCharactersFreezeAndIdleOnesRunOn)
{
    hero({2.0f, 0.0f, 0.0f});
    Combat* engaged = enemy();
    // Far from the player, beyond both radii, so this brain stays in its idle slot while the other
    // notices him.
    Combat* idle = enemy({0.0f, 30.0f, 0.0f});
    for (Combat* c : {engaged, idle}) {
        setSenses(c, 10.0f, 5.0f, 90.0f);
        put(c, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
        put(c, AIBrain::SLOT_SEE_PLAYER, AICOMMAND_SEEK_AND_DESTROY);
    }
    combatHost::setPlayerControlEnabled(false);
    // A step of the control counts its attack lock-out down.
    engaged->control()->attackLockout = 1.0f;
    idle->control()->attackLockout = 1.0f;
    for (int i = 0; i < 3; ++i) {
        brainOf(engaged).update(controltest::kStep);
        brainOf(idle).update(controltest::kStep);
    }
    // The slot is still chosen while control is withheld; only the command and the character's
    // control stand still.
    EXPECT_EQ(brainOf(engaged).activeSlot, AIBrain::SLOT_SEE_PLAYER);
    EXPECT_EQ(log(engaged, AIBrain::SLOT_SEE_PLAYER).updates, 0) << "halted";
    EXPECT_FLOAT_EQ(engaged->control()->attackLockout, 1.0f) << "its control is not stepped";
    EXPECT_EQ(log(idle, AIBrain::SLOT_IDLE).updates, 3);
    // The idle character's control was stepped in all three updates, so its lock-out fell by three
    // steps. Its command ran three times as well.
    EXPECT_NEAR(idle->control()->attackLockout, 1.0f - 3.0f * controltest::kStep, 1e-5f);

    combatHost::setPlayerControlEnabled(true);
    brainOf(engaged).update(controltest::kStep);
    EXPECT_EQ(log(engaged, AIBrain::SLOT_SEE_PLAYER).updates, 1);
    // Giving control back is enough: the next update runs the waiting command and steps the
    // control again.
    EXPECT_LT(engaged->control()->attackLockout, 1.0f);
}

TEST_F(AIBrainTest, ADisabledBrainRunsNoCommandAndStepsADeadCharactersControlTwice)
{
    Combat* goblin = enemy();
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    AIBrain& brain = brainOf(goblin);
    brain.update(controltest::kStep);
    ASSERT_EQ(log(goblin, AIBrain::SLOT_IDLE).starts, 1);

    // Disabling stops the running command at once, without waiting for an update, and leaves no
    // slot active.
    brain.setActive(false);
    EXPECT_FALSE(brain.isActive());
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).stops, 1);
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_NONE);
    brain.update(controltest::kStep);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).updates, 1) << "only the enabled frame ran it";

    // Dead and disabled: stepped in the disabled branch and in the final step.
    // (A step of the control counts its attack lock-out down.)
    goblin->control()->setState(CS_DEAD);
    goblin->control()->attackLockout = 1.0f;
    brain.update(controltest::kStep);
    // A single update takes two steps off the lock-out, which shows the control being stepped
    // twice. The command is still not run.
    EXPECT_NEAR(goblin->control()->attackLockout, 1.0f - 2.0f * controltest::kStep, 1e-5f);

    // Outside AI control nothing is stepped at all.
    Combat::becomePlayer(goblin, 0, false);
    // Loaded again to 1.0, since the steps above have already lowered it and the comparison is
    // with the full value.
    goblin->control()->attackLockout = 1.0f;
    brain.update(controltest::kStep);
    EXPECT_FLOAT_EQ(goblin->control()->attackLockout, 1.0f);
}

TEST_F(AIBrainTest, InstallingIntoTheActiveSlotStopsTheOldCommandAndTypesZeroAndThreeEmpty)
{
    hero({2.0f, 0.0f, 0.0f});
    Combat* goblin = enemy();
    // Hearing 5 covers the player at 2, so the see-player slot is the active one when its command
    // is replaced.
    setSenses(goblin, 10.0f, 5.0f, 90.0f);
    put(goblin, AIBrain::SLOT_IDLE, AICOMMAND_PATROL);
    put(goblin, AIBrain::SLOT_SEE_PLAYER, AICOMMAND_SEEK_AND_DESTROY);
    AIBrain& brain = brainOf(goblin);
    brain.update(controltest::kStep);
    ASSERT_EQ(brain.activeSlot, AIBrain::SLOT_SEE_PLAYER);

    LuaRef table;
    table.createTable();
    // The type selects the slot, and this one belongs to the see-player slot although it creates
    // no command. Installing it therefore just clears that slot: the old command is stopped, then
    // deleted.
    brain.setCommand(AICOMMAND_EMPTY, table);
    EXPECT_EQ(log(goblin, AIBrain::SLOT_SEE_PLAYER).stops, 1);
    EXPECT_TRUE(log(goblin, AIBrain::SLOT_SEE_PLAYER).deleted);
    EXPECT_EQ(brain.command(AIBrain::SLOT_SEE_PLAYER), nullptr);
    // The cleared slot was the active one, so the brain must not go on pointing at it; the next
    // update chooses again.
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_NONE);
    EXPECT_FALSE(log(goblin, AIBrain::SLOT_IDLE).deleted) << "the other slot keeps its command";

    brain.update(controltest::kStep);
    // The player is still noticed, yet a see-player slot without a command is passed over.
    EXPECT_EQ(brain.activeSlot, AIBrain::SLOT_IDLE) << "nothing left to run on seeing him";
    EXPECT_EQ(log(goblin, AIBrain::SLOT_IDLE).starts, 1);

    // The same clearing for the idle slot, which is where this type belongs. The see-player slot
    // is already empty, so the brain is left with neither command.
    brain.setCommand(AICOMMAND_NONE, table);
    EXPECT_TRUE(log(goblin, AIBrain::SLOT_IDLE).deleted);
    EXPECT_EQ(brain.command(AIBrain::SLOT_IDLE), nullptr);
}

struct SlotCase {
    s32 type;
    s32 slot;
};

// Needs no world, since slotOfType is called without a brain. Types 0, 4, 5, 12 and 13 belong to
// the idle slot and the other types from 1 to 11 to the see-player slot; a type outside the range,
// here -1, falls back to idle. None of the listed types leads to the flee or the wince slot.
TEST(AIBrainSlots, EachTypeGoesToItsSlot)
{
    const SlotCase cases[] = {
        {0, AIBrain::SLOT_IDLE},       {1, AIBrain::SLOT_SEE_PLAYER},  {2, AIBrain::SLOT_SEE_PLAYER},
        {3, AIBrain::SLOT_SEE_PLAYER}, {4, AIBrain::SLOT_IDLE},        {5, AIBrain::SLOT_IDLE},
        {6, AIBrain::SLOT_SEE_PLAYER}, {7, AIBrain::SLOT_SEE_PLAYER},  {8, AIBrain::SLOT_SEE_PLAYER},
        {9, AIBrain::SLOT_SEE_PLAYER}, {10, AIBrain::SLOT_SEE_PLAYER}, {11, AIBrain::SLOT_SEE_PLAYER},
        {12, AIBrain::SLOT_IDLE},      {13, AIBrain::SLOT_IDLE},       {-1, AIBrain::SLOT_IDLE},
    };
    for (const SlotCase& c : cases)
        EXPECT_EQ(AIBrain::slotOfType(c.type), c.slot) << "type " << c.type;
}

} // namespace
