/*
 * Checks how clips play on a body's channels: starting, fading, looping, ending, replacing one
 * another and moving the root. A channel has a fixed set of blend entries, one of them current;
 * playAnim picks or reuses an entry and its flags decide what happens to the others.
 * advanceEntries then moves times and weights on by the clock's tick. An entry whose flags are 0
 * is free, which is what busySlots relies on. Many tests write time, weight or flags straight into
 * an entry to reach a state without long playback.
 */
#include "tests/body/PoseFixtures.h"

#include <gtest/gtest.h>

using namespace posetest;

namespace {

// Owns a body with two bones and three clips of 2, 1 and 1 seconds. The clip pointers are compared
// with those in the entries, so a test can tell which one is playing.
class Playback : public testing::Test {
protected:
    Playback() : body(chainBody(2))
    {
        twoSeconds = body.addClip(clipOf(2.0f, {constantTrack("b1", 8, {0.0f, 1.0f, 0.0f})}));
        oneSecond = body.addClip(clipOf(1.0f, {constantTrack("b1", 8, {0.0f, 2.0f, 0.0f})}));
        other = body.addClip(clipOf(1.0f, {constantTrack("b0", 0, {0.0f, 0.0f, 0.0f, 1.0f})}));
    }
    // Looks the entry up on each call, because playAnim may make another slot current. A reference
    // kept from earlier stays with its old slot.
    BlendEntry& current(int channel = 0) { return body.instance.currentEntryOf(channel); }
    // One advance covering the given seconds.
    void advanceBy(f32 seconds)
    {
        // The tick is stretched to the whole span, so one step and one advance cover it. Ends and
        // wraps are therefore met in a single jump, not approached in small frames.
        body.clock.secondsPerTick = seconds;
        body.step();
        body.instance.advanceEntries();
    }
    int busySlots(int channel = 0)
    {
        int busy = 0;
        for (const BlendEntry& entry : body.instance.channels[channel].entries)
            busy += entry.flags != 0;
        return busy;
    }

    PosedBody body;
    const Animation* twoSeconds;
    const Animation* oneSecond;
    const Animation* other;
};

TEST_F(Playback, AClipPastItsEndStopsThereAndTheNextStartsAtTheOvershoot)
{
    body.instance.playAnim(twoSeconds, PLAY_IMMEDIATE, 0);
    current().time = 0.5f;
    advanceBy(2.1f);
    // 0.5 + 2.1 = 2.6 seconds on a clip of 2: the time stops at 2.0 and the remaining 0.6 is kept
    // as overshoot. The next clip starts there, so no time is lost between the two.
    EXPECT_FLOAT_EQ(current().time, 2.0f);
    EXPECT_NEAR(current().overshoot, 0.6f, 1e-5f);
    EXPECT_TRUE(current().flags & ENTRY_ENDED);

    body.instance.playAnim(oneSecond, 0, 0);
    EXPECT_NEAR(current().time, 0.6f, 1e-5f);
    EXPECT_FALSE(current().flags & ENTRY_ENDED);
}

TEST_F(Playback, FromStartIgnoresTheOvershoot)
{
    body.instance.playAnim(twoSeconds, PLAY_IMMEDIATE, 0);
    advanceBy(2.5f);
    // An overshoot of 0.5 is waiting here, and PLAY_FROM_START discards it.
    body.instance.playAnim(oneSecond, PLAY_FROM_START, 0);
    EXPECT_EQ(current().time, 0.0f);
}

TEST_F(Playback, ALoopingClipWrapsAndMarksTheEnd)
{
    body.instance.playAnim(oneSecond, PLAY_LOOP | PLAY_IMMEDIATE, 0);
    current().time = 0.9f;
    advanceBy(0.2f);
    // 0.9 + 0.2 = 1.1 wraps to 0.1. The excess is used up by the wrap, so a looping clip leaves no
    // overshoot.
    EXPECT_NEAR(current().time, 0.1f, 1e-5f);
    EXPECT_EQ(current().overshoot, 0.0f);
    EXPECT_TRUE(current().flags & ENTRY_ENDED);

    // Backwards, a loop wraps into negative times.
    body.instance.setChannelSpeed(0, -1.0f);
    advanceBy(0.3f);
    // 0.1 - 0.3 = -0.2 is kept as it is and not moved up to 0.8, so code reading the time of a
    // loop must accept negative values.
    EXPECT_NEAR(current().time, -0.2f, 1e-5f);
}

TEST_F(Playback, FadingInReachesFullWeightAfterAQuarterSecondLessTheStartWeight)
{
    body.instance.playAnim(twoSeconds, 0, 0);
    // A fade starts at 0.01 and gains 1 per 0.25 seconds. After 0.2 seconds it is 0.01 + 0.8 =
    // 0.81, and the missing 0.19 takes 0.0475 seconds more. The fading-in flag stays set at full
    // weight.
    EXPECT_FLOAT_EQ(current().weight, 0.01f);
    advanceBy(0.2f);
    EXPECT_NEAR(current().weight, 0.81f, 1e-5f);
    advanceBy(0.0475f);
    EXPECT_FLOAT_EQ(current().weight, 1.0f);
    EXPECT_TRUE(current().flags & ENTRY_FADING_IN);

    // The entry it replaces falls from 1.0 to 0 in 0.25 s, and its slot is free then.
    BlendEntry& first = current();
    body.instance.playAnim(oneSecond, 0, 0);
    advanceBy(0.125f);
    EXPECT_NEAR(first.weight, 0.5f, 1e-5f);
    advanceBy(0.125f);
    EXPECT_EQ(first.flags, 0u);
    EXPECT_EQ(busySlots(), 1);
}

TEST_F(Playback, PlayingTheRunningClipAgainKeepsItsSlotTimeAndWeight)
{
    body.instance.playAnim(twoSeconds, PLAY_LOOP, 0);
    advanceBy(0.1f);
    const int slot = body.instance.currentEntry[0];
    const f32 time = current().time;
    const f32 weight = current().weight;
    // Without PLAY_RESTART the running entry is kept, but its play flags are replaced by those of
    // the new call, so the loop ends.
    body.instance.playAnim(twoSeconds, 0, 0);
    EXPECT_EQ(body.instance.currentEntry[0], slot);
    EXPECT_EQ(current().time, time);
    EXPECT_EQ(current().weight, weight);
    EXPECT_EQ(current().flags, u32(ENTRY_ACTIVE | ENTRY_FADING_IN)); // no longer looping
    EXPECT_EQ(busySlots(), 1);
}

TEST_F(Playback, RestartStartsASecondCopyUnlessImmediate)
{
    body.instance.playAnim(twoSeconds, 0, 0);
    advanceBy(0.5f);
    const int running = body.instance.currentEntry[0];
    body.instance.playAnim(twoSeconds, PLAY_RESTART, 0);
    EXPECT_NE(body.instance.currentEntry[0], running);
    EXPECT_EQ(current().time, 0.0f);
    EXPECT_TRUE(body.entry(0, running).flags & ENTRY_FADING_OUT);
    EXPECT_EQ(busySlots(), 2);

    const int second = body.instance.currentEntry[0];
    // Long enough for the first copy to fade from full weight to 0 and give up its slot.
    advanceBy(0.25f);
    body.instance.playAnim(twoSeconds, PLAY_RESTART | PLAY_IMMEDIATE, 0);
    EXPECT_EQ(busySlots(), 1);
    EXPECT_EQ(body.instance.currentEntry[0], second); // the running copy restarts in place
    EXPECT_EQ(current().time, 0.0f);
    EXPECT_EQ(current().weight, 1.0f);
}

TEST_F(Playback, AFifthClipTakesTheLightestSlotAndLayersEvictFadingOutEntriesFirst)
{
    // The first clip appears twice and is played with PLAY_RESTART, so all four slots fill up
    // although there are three different clips.
    const Animation* clips[4] = {twoSeconds, oneSecond, other, twoSeconds};
    for (const Animation* clip : clips)
        body.instance.playAnim(clip, PLAY_RESTART, 0);
    ASSERT_EQ(busySlots(), 4);
    const f32 weights[4] = {0.5f, 0.2f, 0.7f, 0.4f};
    for (int i = 0; i < kChannelEntries; ++i)
        body.entry(0, i).weight = weights[i];
    body.instance.playAnim(oneSecond, PLAY_RESTART, 0);
    // Slot 1 has the smallest of the four weights, 0.2, and is taken over.
    EXPECT_EQ(body.instance.currentEntry[0], 1);

    // With a layer the wanted entries count 100 more: a fading-out one goes first, even when heavier.
    PosedBody layered(chainBody(2));
    const Animation* a = layered.addClip(clipOf(1.0f, {}));
    const Animation* b = layered.addClip(clipOf(1.0f, {}));
    const Animation* c = layered.addClip(clipOf(1.0f, {}));
    for (const Animation* clip : {a, b, c, a})
        layered.instance.playAnim(clip, PLAY_LAYER | PLAY_RESTART, 0);
    layered.entry(0, 0).flags = ENTRY_ACTIVE | ENTRY_FADING_OUT;
    // Heavy for an entry on its way out, yet 0.9 is still below the 100 or more that the wanted
    // entries count for, so slot 0 is chosen.
    layered.entry(0, 0).weight = 0.9f;
    layered.instance.playAnim(c, PLAY_LAYER | PLAY_RESTART, 0);
    EXPECT_EQ(layered.instance.currentEntry[0], 0);
}

TEST_F(Playback, ImmediateLeavesOnlyTheNewEntryAtFullWeight)
{
    body.instance.playAnim(twoSeconds, 0, 0);
    body.instance.playAnim(oneSecond, PLAY_LAYER, 0);
    // Both the faded and the layered entry are dropped at once, with no fade out.
    body.instance.playAnim(other, PLAY_IMMEDIATE, 0);
    EXPECT_EQ(busySlots(), 1);
    EXPECT_EQ(current().clip, other);
    EXPECT_EQ(current().weight, 1.0f);

    // A null clip has nothing to start, so with PLAY_IMMEDIATE the call empties the channel.
    body.instance.playAnim(nullptr, PLAY_IMMEDIATE, 0);
    EXPECT_EQ(busySlots(), 0);
}

TEST_F(Playback, KeepPhaseStartsAtThePreviousNormalisedTime)
{
    body.instance.playAnim(twoSeconds, PLAY_IMMEDIATE, 0);
    current().time = 0.5f;
    body.instance.playAnim(oneSecond, PLAY_KEEP_PHASE, 0);
    // 0.5 of 2 seconds is a phase of 0.25, which on the clip of 1 second is 0.25 seconds.
    EXPECT_FLOAT_EQ(current().time, 0.25f);
}

TEST_F(Playback, ADoneTimeIsPassedOnceTheTimeSweepsOverIt)
{
    body.instance.playAnim(oneSecond, PLAY_LOOP | PLAY_DONE_TIME | PLAY_IMMEDIATE, 0);
    // playAnim receives the flag but not the time itself, so doneTime is written into the entry
    // afterwards.
    current().doneTime = 0.5f;
    advanceBy(0.4f);
    EXPECT_FALSE(current().flags & ENTRY_DONE_PASSED);
    // This brings the time to 0.5, the done time itself: reaching it is enough.
    advanceBy(0.1f);
    EXPECT_TRUE(current().flags & ENTRY_DONE_PASSED);

    // A wrap counts as moving forward past the end: a done time at the end is passed by it.
    body.instance.playAnim(oneSecond, PLAY_LOOP | PLAY_DONE_TIME | PLAY_RESTART | PLAY_IMMEDIATE, 0);
    EXPECT_FALSE(current().flags & ENTRY_DONE_PASSED);
    current().time = 0.9f;
    current().doneTime = 1.0f;
    // The time runs from 0.9 to 1.1 and ends up at 0.1. Comparing that final time with 1.0 would
    // miss the done time, so the sweep is judged before the wrap.
    advanceBy(0.2f);
    EXPECT_TRUE(current().flags & ENTRY_DONE_PASSED);
}

TEST_F(Playback, AZeroLengthClipNeitherWrapsNorDivides)
{
    const Animation* empty = body.addClip(clipOf(0.0f, {}));
    // Wrapping by a length of 0 would make no progress, and the phase taken for the next clip
    // would be 0 divided by 0. Both cases give a time of 0.
    body.instance.playAnim(empty, PLAY_LOOP | PLAY_IMMEDIATE, 0);
    advanceBy(0.5f);
    EXPECT_EQ(current().time, 0.0f);
    body.instance.playAnim(twoSeconds, PLAY_KEEP_PHASE, 0);
    EXPECT_EQ(current().time, 0.0f);
}

TEST_F(Playback, TracksBindToTheBodysBonesAndUnknownNamesStayUnbound)
{
    const Animation* clip =
        body.addClip(clipOf(1.0f, {constantTrack("b1", 8, {0, 0, 0}), constantTrack("tail", 8, {0, 0, 0})}));
    body.instance.playAnim(clip, 0, 0);
    // The unknown track keeps its place in the list, so bindings and tracks share the same index.
    ASSERT_EQ(current().boneBindings.size(), 2u);
    EXPECT_EQ(current().boneBindings[0].index, 1);
    EXPECT_EQ(current().boneBindings[1].index, kUnboundTrack);
}

TEST(RootMotion, TheFirstFrameOfAClipDoesNotMove)
{
    resbuild::BodyDescription description = chainBody(1);
    resbuild::BodyMarkerDesc anchor;
    anchor.name = "m_anchor";
    description.markers.push_back(anchor);
    description.rootMotionMarker = 0;
    PosedBody body(description);
    resbuild::AnimationDescription walk = clipOf(2.0f, {});
    // Key times count sixtieths of a second, so the marker rests until 1/60 s and then covers 2
    // units in 60 steps.
    walk.markerTracks.push_back(keyedTrack("m_anchor", 8, {1, 61}, {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}}));
    const Animation* clip = body.addClip(walk);

    body.instance.playAnim(clip, PLAY_IMMEDIATE, 0);
    // Filled with 9 so that a call which left the outputs untouched would be noticed.
    f32 moved[3] = {9, 9, 9};
    f32 turned[4] = {9, 9, 9, 9};
    body.instance.getRootMotion(nullptr, 0, 0.0f, moved, turned);
    EXPECT_EQ(moved[0], 0.0f);
    EXPECT_EQ(moved[1], 0.0f);
    EXPECT_EQ(turned[3], 1.0f);

    // Half a second on a marker moving 2 units a second from 1/60 s on, in the start frame.
    body.clock.secondsPerTick = 0.5f;
    body.step();
    body.instance.getRootMotion(clip, 0, 0.5f, moved, turned);
    // Half a second is step 30, which is 29 steps past the first key: 29 / 60 of 2 units is 29/30.
    EXPECT_NEAR(moved[0], 29.0f / 30.0f, 1e-2f);
    EXPECT_NEAR(turned[3], 1.0f, 1e-6f);
}

TEST(PlaybackChannels, AChannelOutsideTheThreeIsIgnored)
{
    PosedBody body(chainBody(1));
    const Animation* clip = body.addClip(clipOf(1.0f, {}));
    // The valid channels are 0 to 2, and these are the nearest values on either side.
    for (int channel : {-1, 3}) {
        body.instance.playAnim(clip, PLAY_IMMEDIATE, channel);
        body.instance.setChannelSpeed(channel, 2.0f);
        f32 moved[3];
        f32 turned[4];
        body.instance.getRootMotion(clip, channel, 0.1f, moved, turned);
        // The outputs were not initialised, so getRootMotion has to write an identity rotation
        // even for a channel it refuses.
        EXPECT_EQ(turned[3], 1.0f);
    }
    for (const AnimChannel& channel : body.instance.channels)
        for (const BlendEntry& entry : channel.entries)
            EXPECT_EQ(entry.flags, 0u);
}

} // namespace
