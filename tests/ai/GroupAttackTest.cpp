// The group attack: attackers take the slots round the player, wait for the ring's turn and
// timing and run in; a slotless sixth heads for the player and never gets a turn;
// one out of turn goes once twice the delay has passed; one pushed out of its slot walks back;
// running in, it heads for whoever holds its slot.
#include "ai/GroupAttack.h"

#include "ai/AIBrain.h"
#include "ai/AttackSlotCoordinator.h"
#include "script/LuaRef.h"
#include "tests/ai/AttackSlotsFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr f32 kStep = controltest::kStep;
constexpr f32 kRingRadius = 2.0f;

class GroupAttack : public slottest::SlotWorld {
protected:
    void SetUp() override
    {
        SlotWorld::SetUp();
        setSettings(kRingRadius, kRingRadius, 0.0f, 0.0f); // no camera: distance 0
        AIGeneralSettings& settings = AIGeneralSettings::instance();
        settings.groupAttackNumberOfSequencedEnemies = 2;
        settings.groupAttackSequenceInterval = 0.5f;
        settings.groupAttackStaggerTime = 3.0f;
        pinDraws({0}); // every shuffle of the ring's order draws 0: the order stays 0 to 4
        hero = character("ctl_fighter");
        hero->controlMode_ = kControlModePlayer;
    }
    void TearDown() override
    {
        brains.clear(); // the commands and their movers go before their characters
        SlotWorld::TearDown();
    }

    AttackSlotCoordinator& ring() { return slotsOf(*hero); }
    Vec3 slotAt(s32 slot) { return ring().slotPoint(slot, kRingRadius); }

    // A computer-driven character at the point, facing the hero, at home there: attack radius
    // 1.5, a leash of 40, steering only (the floor has no navigation mesh).
    Combat& enemy(const Vec3& at)
    {
        Combat* c = character("ctl_fighter", at);
        const Vec3 to = hero->position() - c->position();
        const f32 half = 0.5f * std::atan2(-to.x, to.y);
        c->setOrientation(Quat{0.0f, 0.0f, std::sin(half), std::cos(half)});
        c->controlMode_ = kControlModeAI;
        c->homePoint = c->position();
        c->aiStats.attackRadius.set(1.5f);
        c->aiStats.speedScale.set(1.0f);
        c->aiStats.timeBetweenNavigations.set(100.0f);
        c->aiStats.doNotGoFurtherThan.set(40.0f);
        return *c;
    }
    // An enemy at the point running a group attack in its see-player slot, the active one.
    AICommand_Group_Attack& attacker(const Vec3& at)
    {
        Combat& c = enemy(at);
        brains.push_back(std::make_unique<AIBrain>(c));
        AIBrain& brain = *brains.back();
        EXPECT_EQ(runScript(g_luaState, "groupAttackParameters = {}"), "");
        const LuaRef parameters = LuaRef::fromGlobalPath("groupAttackParameters");
        auto* made = static_cast<AICommand_Group_Attack*>(aiCommands::makeGroupAttack(parameters, brain));
        brain.commands[AIBrain::SLOT_SEE_PLAYER] = made;
        brain.activeSlot = AIBrain::SLOT_SEE_PLAYER;
        made->start();
        return *made;
    }
    // The commands and the hero's ring, without moving anybody.
    void think()
    {
        ring().update(kStep);
        for (const auto& brain : brains)
            brain->activeCommand()->update(kStep);
    }
    Combat* hero = nullptr;
    std::vector<std::unique_ptr<AIBrain>> brains;
};

TEST_F(GroupAttack, SixAroundThePlayerStartInTimedPairsAndTheSixthNeverGetsATurn)
{
    ring().update(0.0f);
    std::vector<AICommand_Group_Attack*> five;
    for (s32 slot = 0; slot < 5; ++slot)
        five.push_back(&attacker(slotAt(slot)));
    AICommand_Group_Attack& sixth = attacker(hero->position() + Vec3{7.0f, 7.0f, 0.0f});
    Combat& sixthCharacter = sixth.owner();

    // The frame each one starts running in; nobody moves, so each runs in until the end.
    std::vector<int> started(5, -1);
    for (int f = 0; f < 60 * 8; ++f) {
        think();
        for (s32 i = 0; i < 5; ++i)
            if (started[i] < 0 && five[i]->groupPhase == AICommand_Group_Attack::GROUP_RUNNING_IN)
                started[i] = f;
        ASSERT_EQ(sixthCharacter.attackSlotIndex, -1) << "frame " << f;
        ASSERT_EQ(sixth.groupPhase, AICommand_Group_Attack::GROUP_TO_SLOT) << "frame " << f;
    }
    for (s32 i = 0; i < 5; ++i) {
        EXPECT_EQ(five[i]->owner().attackSlotIndex, i);
        ASSERT_GE(started[i], 0) << "slot " << i << " never started";
    }
    EXPECT_FLOAT_EQ(sixth.mover.goal().x, hero->position().x) << "the slotless one heads for the player";
    EXPECT_FLOAT_EQ(sixth.mover.goal().y, hero->position().y);

    // Two half a second apart, each pair 3 s after the last began: after the first start the
    // gaps are 0.5, 2.5, 0.5, 2.5, each reached on the first frame past it.
    const f32 gaps[4] = {0.5f, 2.5f, 0.5f, 2.5f};
    for (s32 i = 0; i < 4; ++i) {
        const f32 gap = f32(started[i + 1] - started[i]) * kStep;
        EXPECT_GT(gap, gaps[i] - 1e-4f) << "start " << i + 1;
        EXPECT_LE(gap, gaps[i] + kStep + 1e-4f) << "start " << i + 1;
    }
}

TEST_F(GroupAttack, OutOfTurnAnAttackerGoesOnlyAfterTwiceTheDelay)
{
    ring().update(0.0f);
    // Slot 0 is held by a character that runs no group attack: its turn never passes on.
    Combat& bystander = enemy(slotAt(0));
    ring().claim(bystander, 0);
    ring().startAttacker(-1); // within a sequence: the delay is the interval, 0.5
    AICommand_Group_Attack& waiting = attacker(slotAt(1));

    int frames = 0;
    while (waiting.groupPhase != AICommand_Group_Attack::GROUP_RUNNING_IN && frames < 200) {
        think();
        ++frames;
    }
    EXPECT_TRUE(ring().isCurrentSlot(0)) << "the bystander's turn stands";
    EXPECT_GE(frames, 60) << "twice the delay, not the delay";
    EXPECT_LE(frames, 63);
}

TEST_F(GroupAttack, APushedOutAttackerFallsBackToItsWayAndWalksBack)
{
    ring().update(0.0f);
    ring().startAttacker(-1);
    ring().sinceLastStart = -100.0f; // no turn comes in this test
    AICommand_Group_Attack& waiting = attacker(slotAt(2));
    Combat& c = waiting.owner();
    think();
    think();
    ASSERT_EQ(waiting.groupPhase, AICommand_Group_Attack::GROUP_WAITING);
    EXPECT_EQ(ring().slots[2].ready, 1);

    c.setPosition(slotAt(2) + Vec3{1.0f, 0.0f, 0.0f});
    think(); // the mover sees it away from its slot
    think();
    EXPECT_EQ(waiting.groupPhase, AICommand_Group_Attack::GROUP_TO_SLOT);
    EXPECT_EQ(ring().slots[2].ready, 0);
    EXPECT_EQ(c.attackSlotIndex, 2) << "it keeps its slot";
    EXPECT_NEAR(waiting.mover.goal().x, slotAt(2).x, 1e-4f) << "beside its slot it steps straight in";
    EXPECT_NEAR(waiting.mover.goal().y, slotAt(2).y, 1e-4f);

    c.setPosition(slotAt(2));
    think();
    think();
    EXPECT_EQ(waiting.groupPhase, AICommand_Group_Attack::GROUP_WAITING);
}

TEST_F(GroupAttack, RunningInItHeadsForTheHolderOfItsSlotWithinTheLeash)
{
    Combat& other = enemy(hero->position() + Vec3{0.0f, 6.0f, 0.0f});
    AICommand_Group_Attack& command = attacker(hero->position() + Vec3{0.0f, 3.0f, 0.0f});
    Combat& c = command.owner();
    slotsOf(other).claim(c, 1);
    command.groupPhase = AICommand_Group_Attack::GROUP_RUNNING_IN;

    Vec3 out = {0.0f, 0.0f, 0.0f};
    command.getTargetPosition(out);
    EXPECT_EQ(out.y, other.position().y) << "the claim's owner, not the brain's target";

    c.aiStats.doNotGoFurtherThan.set(2.0f);
    command.getTargetPosition(out);
    EXPECT_EQ(out.y, c.homePoint.y) << "beyond the leash: home";

    // Without a claim (the leash let it go) it takes the base's target: the player.
    c.aiStats.doNotGoFurtherThan.set(40.0f);
    AttackSlotCoordinator::releaseClaim(c);
    command.getTargetPosition(out);
    EXPECT_EQ(out.y, hero->position().y);

    command.groupPhase = AICommand_Group_Attack::GROUP_WAITING;
    slotsOf(other).claim(c, 1);
    command.getTargetPosition(out);
    EXPECT_EQ(out.y, hero->position().y) << "in the other phases the base's";
}

TEST_F(GroupAttack, BeyondTheLeashTheClaimGoesAndTheGoalIsHome)
{
    ring().update(0.0f);
    AICommand_Group_Attack& command = attacker(slotAt(0));
    Combat& c = command.owner();
    think();
    ASSERT_EQ(c.attackSlotIndex, 0);
    c.homePoint = hero->position() + Vec3{0.0f, 30.0f, 0.0f};
    c.aiStats.doNotGoFurtherThan.set(10.0f);
    think();
    EXPECT_EQ(c.attackSlotOwner, nullptr);
    EXPECT_EQ(ring().slots[0].occupant, nullptr);
    EXPECT_EQ(command.mover.goal().y, c.homePoint.y);
}

} // namespace
