// Behaviours 24 to 26 through the fixed step: the idle and the fidget on a character whose body
// plays real clips, ending when their animation has played, and the face turn handing the
// target's position to a child turn.
#include "gameobject/behavior/IdleBehaviors.h"

#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "tests/gameobject/behavior/ActorFixture.h"
#include "tests/gameobject/behavior/CharacterRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using rigtest::Character;

constexpr int kBpIdle = 18; // the standard slot of "bp_idle", a clip of 1 s

class IdleAndFidget : public actortest::ActorWorld {
protected:
    void SetUp() override
    {
        ActorWorld::SetUp();
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = {0.0f, 0.0f, actortest::kStanding};
        character = std::make_unique<Character>(init, true);
    }
    void TearDown() override
    {
        character.reset();
        ActorWorld::TearDown();
    }

    // One fixed step of the character alone, as ActorWorld steps its actors.
    void step()
    {
        character->updateFrame(actortest::kStep);
        physics.runSyncStep(actortest::kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(actortest::kStep);
        character->body->primaryInstance()->advanceEntries();
    }
    WeakObjectRef<BehaviorBase> start(s32 id)
    {
        BehaviorCommand command(id, nullptr, 1);
        return character->startBehavior(command);
    }
    // The frames stepped until the behaviour ended, checking on the way that it ends in the first
    // frame whose update sees the animation past `endsPast`; -1 when it still runs after limit.
    int framesUntilEnded(WeakObjectRef<BehaviorBase>& behavior, f32 endsPast, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            const f32 seen = character->body->getNormalizedTime(0, 0);
            step();
            EXPECT_EQ(behavior.target() == nullptr, seen > endsPast) << "frame " << frame << " saw " << seen;
            if (!behavior.target())
                return frame;
        }
        return -1;
    }

    std::unique_ptr<Character> character;
};

TEST_F(IdleAndFidget, IdleRestartsTheIdleAndEndsWhenItHasAllButPlayedThrough)
{
    ASSERT_EQ(species.animation(kBpIdle), clip("bp_idle"));
    character->control->idleAnim = kBpIdle;
    WeakObjectRef<BehaviorBase> idle = start(Idle::kBehaviorId);
    ASSERT_NE(idle.target(), nullptr);
    EXPECT_STREQ(idle.target()->getName(), "Idle");
    EXPECT_EQ(character->control->take(), "reset");
    const int frames = framesUntilEnded(idle, 0.99f, 120);
    EXPECT_GE(frames, 59);
    EXPECT_LE(frames, 61);
}

TEST_F(IdleAndFidget, IdleKeepsRunningWhileTheBodyPlaysSomethingElse)
{
    character->control->idleAnim = kBpIdle;
    WeakObjectRef<BehaviorBase> idle = start(Idle::kBehaviorId);
    character->control->idleAnim = 99; // the clip played is no longer the control's idle
    for (int frame = 0; frame < 150; ++frame)
        step();
    EXPECT_NE(idle.target(), nullptr);
}

TEST_F(IdleAndFidget, FidgetEndsWhenItsFidgetIsDoneAndRunsOnWithTheGamesControls)
{
    struct Case {
        const char* name;
        int fidget; // 0: the control names no fidget, as the game's controls do
        bool ends;
    };
    for (const Case& c : {Case{"a fidget the control knows", kBpIdle, true}, Case{"no fidget", 0, false}}) {
        SCOPED_TRACE(c.name);
        character->control->fidgetAnim = c.fidget;
        WeakObjectRef<BehaviorBase> fidget = start(Fidget::kBehaviorId);
        ASSERT_NE(fidget.target(), nullptr);
        EXPECT_EQ(character->control->take(), "fidget");
        int frames = 0;
        while (fidget.target() && frames < 150) {
            step();
            ++frames;
        }
        EXPECT_EQ(fidget.target() == nullptr, c.ends);
        if (c.ends) {
            EXPECT_GE(frames, 60) << "not before the clip is done";
            EXPECT_LE(frames, 62);
        }
        character->killById(Fidget::kBehaviorId);
    }
}

TEST_F(IdleAndFidget, WithoutAControlBothEndAtOnce)
{
    character->answersControl = false;
    for (s32 id : {Idle::kBehaviorId, Fidget::kBehaviorId}) {
        SCOPED_TRACE(id);
        WeakObjectRef<BehaviorBase> made = start(id);
        step();
        EXPECT_EQ(made.target(), nullptr);
        EXPECT_EQ(character->control->take(), "");
    }
}

// --- FaceTarget ---

class FaceTargets : public testing::Test {
protected:
    void SetUp() override
    {
        prepareBehaviorPools();
        init.species = &species;
        owner = std::make_unique<Character>(init, false);
        init.position = {3.0f, 4.0f, 2.0f};
        other = std::make_unique<Character>(init, false);
    }
    void TearDown() override
    {
        owner.reset();
        other.reset();
        destroyBehaviorInstances();
    }
    void step() { owner->updateFrame(1.0f / 60.0f); }

    ZUvoSpecies species;
    AnimatedThingInit init;
    std::unique_ptr<Character> owner;
    std::unique_ptr<Character> other;
};

TEST_F(FaceTargets, TurnsTowardTheTargetThroughAChildTurnAndEndsAfterIt)
{
    owner->target.set(other.get());
    BehaviorCommand command(FaceTarget::kBehaviorId, nullptr, 1);
    WeakObjectRef<BehaviorBase> face = owner->startBehavior(command);
    ASSERT_NE(face.target(), nullptr);
    step();
    EXPECT_EQ(owner->control->take(), "toward 3 4") << "the turn took the target's position";
    ASSERT_TRUE(owner->contains(11));
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_NE(face.target(), nullptr) << "waits while the turn runs";
    owner->control->facingReached = true;
    step();
    EXPECT_FALSE(owner->contains(11));
    step();
    EXPECT_EQ(face.target(), nullptr) << "ends on the update after the turn";
}

TEST_F(FaceTargets, WithoutATargetItEndsOnItsFirstUpdateWithoutTurning)
{
    BehaviorCommand command(FaceTarget::kBehaviorId, nullptr, 1);
    WeakObjectRef<BehaviorBase> face = owner->startBehavior(command);
    step();
    EXPECT_EQ(face.target(), nullptr);
    EXPECT_FALSE(owner->contains(11));
    EXPECT_EQ(owner->control->take(), "");
}

} // namespace
