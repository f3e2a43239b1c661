/*
 * Drives single sound instances on a loopback device and checks their flags, their channel and the
 * counts of the buses they play on. A test gets an instance from take(), calls start, pause, stop
 * or release on it, and then advances time with tick(). The calls change flags and bus counts at
 * once, but an instance that has ended is only seen to go away after a tick, so the place of each
 * tick between the checks matters. The decibel table at the end tests a plain function and needs
 * no device.
 */
#include "audio/SoundInstance.h"

#include "audio/AudioBus.h"
#include "audio/SoundSystem.h"
#include "core/DebugOption.h"
#include "core/ReleaseHandle.h"
#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SoundInstanceTest : public LoopbackAudioTest {
protected:
    // A failed acquire is reported here but still returned, so a test that goes on to use the
    // result would then dereference null.
    SoundInstance* take(bool looping, AudioBus* bus = AudioBus::get(BUS_DIALOG), bool is3D = false)
    {
        SoundInstance* instance = SoundInstance::acquire(bus, tone(1.0f), looping, is3D);
        EXPECT_NE(instance, nullptr);
        return instance;
    }
};

// With a minimum of 1 and a maximum of 101 the 101 points lie one unit apart, so point i has x = 1
// + i and gain (1 - i / 100)^8. Point 1 gives 0.99^8 = 0.9227, point 50 gives 0.5^8 = 0.0039 and
// point 100 gives exactly 0.
TEST_F(SoundInstanceTest, TheRolloffCurveFallsAsTheEighthPowerOfWhatIsLeft)
{
    SoundInstance* instance = take(false, AudioBus::get(BUS_EFFECTS), true);
    instance->setMinDistance(1.0f);
    instance->setMaxDistance(101.0f);
    instance->rebuildRolloff();
    EXPECT_FLOAT_EQ(instance->rolloff[0].x, 1.0f);
    EXPECT_FLOAT_EQ(instance->rolloff[0].y, 1.0f);
    EXPECT_FLOAT_EQ(instance->rolloff[1].x, 2.0f);
    EXPECT_NEAR(instance->rolloff[1].y, 0.9227, 1e-4);
    EXPECT_NEAR(instance->rolloff[50].y, std::pow(0.5, 8), 1e-4);
    EXPECT_FLOAT_EQ(instance->rolloff[99].x, 100.0f);
    EXPECT_FLOAT_EQ(instance->rolloff[100].x, 101.0f);
    EXPECT_FLOAT_EQ(instance->rolloff[100].y, 0.0f);
    // The argument is not an x of the curve: 150 is larger than the last x of 101, yet it reads
    // point 1 and not the last point.
    EXPECT_FLOAT_EQ(instance->gainAtPoint(150.0f), instance->rolloff[1].y);
    EXPECT_FLOAT_EQ(rolloffGainAtPoint(*instance, 1e9f), 0.0f); // past the end reads the last point
}

TEST_F(SoundInstanceTest, AVolumePairKeepsTheLouderAsTheOffset)
{
    SoundInstance* instance = take(false);
    // A new instance starts with a level of 10 * log10(0.5) = -3.0103 dB, which is a gain of about
    // 0.707.
    EXPECT_NEAR(instance->pairLevelA, -3.0103f, 1e-4);
    // The louder value, -2, becomes the common offset and each level keeps its distance to it: -6
    // - (-2) = -4 and -2 - (-2) = 0.
    instance->setVolumePair(-6.0f, -2.0f);
    EXPECT_FLOAT_EQ(instance->volumeOffset, -2.0f);
    EXPECT_FLOAT_EQ(instance->pairLevelA, -4.0f);
    EXPECT_FLOAT_EQ(instance->pairLevelB, 0.0f);
}

TEST_F(SoundInstanceTest, PauseAndResumeMoveTheBusCountsOnce)
{
    AudioBus* dialog = AudioBus::get(BUS_DIALOG);
    SoundInstance* instance = take(true);
    instance->start();
    EXPECT_EQ(dialog->playingCount, 1);
    instance->pause();
    // The second pause must not count down again, or the bus and the root would fall to -1; the
    // doubled resume below guards the same rule upwards.
    instance->pause();
    EXPECT_EQ(dialog->playingCount, 0);
    EXPECT_EQ(AudioBus::root()->playingCount, 0);
    instance->resume();
    EXPECT_EQ(dialog->playingCount, 1);
    instance->resume();
    EXPECT_EQ(AudioBus::root()->playingCount, 1);
}

TEST_F(SoundInstanceTest, StopAndReleaseKeepToTheirRules)
{
    SoundInstance* idle = take(false);
    // A stop before any start is ignored, so the flag stays clear.
    idle->stop();
    EXPECT_EQ(idle->stopped, 0);

    SoundInstance* loop = take(true);
    loop->start();
    loop->release();
    EXPECT_EQ(loop->stopped, 1); // a loop would never end by itself
    EXPECT_EQ(loop->releaseWhenDone, 1);

    SoundInstance* once = take(false);
    once->start();
    // Release only marks a one-shot, which may play to its end; a loop is stopped by the same
    // call.
    once->release();
    EXPECT_EQ(once->stopped, 0);
    EXPECT_TRUE(once->isPlaying());
    tick();
    // The two still active are the one-shot and the idle instance, which was never released and so
    // is also the one left at the end.
    EXPECT_EQ(SoundInstance::activeCount(), 2); // the loop went back, the one-shot plays on
    // At 60 ticks a second the one-second tone needs about 60 ticks; the other ten are margin.
    ticks(70);
    EXPECT_EQ(SoundInstance::activeCount(), 1);
}

TEST_F(SoundInstanceTest, AStopHeldBackByAPauseEndsOnceTheInstanceIsLetGo)
{
    SoundInstance* instance = take(true);
    instance->start();
    instance->pause();
    instance->stop();
    EXPECT_TRUE(instance->channel.valid()); // a paused instance keeps its paused channel
    instance->release();
    tick();
    EXPECT_EQ(SoundInstance::activeCount(), 0);
    EXPECT_EQ(SoundSystem::system()->channelsPlaying(), 0);
    EXPECT_EQ(AudioBus::get(BUS_DIALOG)->playingCount, 0);
}

TEST_F(SoundInstanceTest, AStartThatGetsNoChannelLeavesTheCountsAlone)
{
    // Every output channel taken by sounds of the test's own.
    sound::System* system = SoundSystem::system();
    sound::Sound* filler = nullptr;
    system->createSound(sound::MODE_2D | sound::MODE_LOOP_NORMAL,
                        sound::SoundInfo{4410, 1, 22050, sound::FORMAT_PCM16}, &filler);
    sound::Channel channel;
    // The filler loops, so none of its channels comes free by itself and playSound fails once the
    // last one is taken.
    while (system->playSound(filler, false, &channel) == sound::RESULT_OK) {
    }
    SoundInstance* instance = take(false);
    instance->start();
    // Without a channel the instance still reports that it is playing until the next tick notices,
    // but it was never counted on its bus. Counting it down at that point would leave the bus at
    // -1.
    EXPECT_TRUE(instance->isPlaying());
    EXPECT_FALSE(bool(instance->channel));
    EXPECT_EQ(AudioBus::get(BUS_DIALOG)->playingCount, 0);
    tick();
    EXPECT_FALSE(instance->isPlaying());
    EXPECT_EQ(AudioBus::get(BUS_DIALOG)->playingCount, 0);
    EXPECT_EQ(AudioBus::root()->playingCount, 0);
    filler->release();
}

// The first question stops the instance and answers false, because its end is only noticed by the
// next tick; the memory may go once the answer is true.
TEST_F(SoundInstanceTest, TheReleaseObserverStopsSoundsOfTheAreaAndAgreesOnceTheyEnded)
{
    SoundInstance* instance = take(true);
    instance->start();
    ReleaseHandle area;
    // The area begins at the instance's own sample definition, which is what makes the instance
    // belong to it.
    area.init(const_cast<SoundDefinition*>(instance->sample), 64);
    EXPECT_FALSE(SoundInstance::stopInstancesIn(area, false));
    EXPECT_EQ(instance->stopped, 1);
    EXPECT_FALSE(bool(instance->channel));
    tick();
    EXPECT_FALSE(instance->isPlaying());
    EXPECT_TRUE(SoundInstance::stopInstancesIn(area, false));
}

TEST_F(SoundInstanceTest, TheFalloffOptionPicksTheRolloffOfNewSounds)
{
    DebugOption* style = findDebugOption("sound/3d falloff style");
    ASSERT_NE(style, nullptr);
    u32 mode = 0;
    take(false, AudioBus::get(BUS_EFFECTS), true)->sound->getMode(&mode);
    // Masking with both rolloff bits proves that one is set and the other clear, which testing a
    // single bit would not.
    EXPECT_EQ(mode & (sound::MODE_3D_LINEARROLLOFF | sound::MODE_3D_CUSTOMROLLOFF),
              sound::MODE_3D_LINEARROLLOFF);
    EXPECT_EQ(mode & sound::MODE_3D_WORLDRELATIVE, sound::MODE_3D_WORLDRELATIVE);
    style->setValue(1);
    take(true, AudioBus::get(BUS_EFFECTS), true)->sound->getMode(&mode);
    EXPECT_EQ(mode & (sound::MODE_3D_LINEARROLLOFF | sound::MODE_3D_CUSTOMROLLOFF),
              sound::MODE_3D_CUSTOMROLLOFF);
    EXPECT_EQ(mode & sound::MODE_LOOP_NORMAL, sound::MODE_LOOP_NORMAL);
    // The option is looked up by name and is not owned by the test, so its value is put back for
    // the tests that follow.
    style->setValue(0);
}

struct GainCase {
    f32 decibels;
    f32 gain;
};

// The gain is 10^(dB / 20), held at 1: -20 gives 0.1, while 6 would give about 2 and is cut to 1.
const GainCase kGainCases[] = {
    {0.0f, 1.0f}, {-20.0f, 0.1f}, {-6.0206f, 0.5f}, {6.0f, 1.0f}, {-100.0f, 1e-5f}};

class DecibelsToGain : public testing::TestWithParam<GainCase> {};

TEST_P(DecibelsToGain, IsAtMostUnity)
{
    EXPECT_NEAR(decibelsToGain(GetParam().decibels), GetParam().gain, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Levels, DecibelsToGain, testing::ValuesIn(kGainCases));

} // namespace
