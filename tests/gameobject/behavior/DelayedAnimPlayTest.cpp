// Behaviour 56 through the fixed step: the play-animation message it copied reaches its actor once
// the delay has run out, and a command it cannot use sends nothing.
#include "gameobject/behavior/DelayedAnimPlay.h"

#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/PlayAnim.h"
#include "tests/gameobject/behavior/ActorFixture.h"

#include <gtest/gtest.h>

namespace {

using actortest::Actor;

// Adds nothing to the actor world; it only gives these tests a suite of their own.
class DelayedAnimPlayTest : public actortest::ActorWorld {};

TEST_F(DelayedAnimPlayTest, TheCopiedMessageIsSentOnceTheDelayHasRunOut)
{
    Actor& a = actor();
    a.body->playAnim(clip("bp_idle"), PLAY_LOOP, 0);
    PlayAnimMessage message;
    setMessageText(message.animName, "wave");
    BehaviorCommand command(BEHDelayed_AnimPlay::kBehaviorId, nullptr, 1);
    command.addFloat(0.105f); // six frames and a third
    command.addPointer(&message);
    // A weak reference lets the test ask about the behaviour after it has been deleted.
    const WeakObjectRef<BehaviorBase> delayed = a.startBehavior(command);
    ASSERT_NE(delayed.target(), nullptr);
    EXPECT_STREQ(delayed.target()->getName(), "BEHDelayed_AnimPlay");
    // If the behaviour had kept the pointer, this change would make "bow" play instead of "wave".
    setMessageText(message.animName, "bow"); // the behaviour holds its own copy

    // Six steps leave a small rest of the delay, so the idle clip goes on; the seventh uses it up
    // and sends the message.
    run(6);
    EXPECT_EQ(a.playing(), clip("bp_idle"));
    EXPECT_FALSE(a.contains(PlayAnim::kBehaviorId));
    run(1);
    EXPECT_EQ(a.playing(), clip("wave"));
    EXPECT_TRUE(a.contains(PlayAnim::kBehaviorId));
    // The behaviour outlives the step that sent the message and is gone one step later.
    run(1);
    EXPECT_EQ(delayed.target(), nullptr);
}

TEST_F(DelayedAnimPlayTest, ACommandWithoutADelayOrAPlayAnimationMessageSendsNothing)
{
    PlayAnimMessage wave;
    setMessageText(wave.animName, "wave");
    // The pointer travels without a type, so the behaviour has to recognise a wrong message from
    // its content.
    PointMessage turn(kMessageTurnToPoint);
    struct Case {
        const char* name;
        bool withDelay;
        void* message;
    };
    const Case cases[] = {
        {"no delay", false, &wave},
        {"no message", true, nullptr},
        {"another message", true, &turn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor& a = actor();
        a.body->playAnim(clip("bp_idle"), PLAY_LOOP, 0);
        BehaviorCommand command(BEHDelayed_AnimPlay::kBehaviorId, nullptr, 1);
        if (c.withDelay)
            command.addFloat(0.0f);
        command.addPointer(c.message);
        const WeakObjectRef<BehaviorBase> delayed = a.startBehavior(command);
        run(2);
        EXPECT_EQ(delayed.target(), nullptr);
        EXPECT_EQ(a.playing(), clip("bp_idle"));
        EXPECT_FALSE(a.contains(PlayAnim::kBehaviorId));
        // Each case starts with a fresh actor; `a` must not be used after this.
        actors.clear();
    }
}

} // namespace
