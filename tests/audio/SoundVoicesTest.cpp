/*
 * Checks the voice pool from a start request to the return of the voice, by listening to the
 * loopback output and by looking at channels and counts. A start only reserves a voice and play or
 * playNow only records a request; the update run by a tick assigns the channel, applies limits,
 * range and volume, and takes ended voices back. Most of the state is therefore checked on both
 * sides of a tick. Durations are measured in ticks, 60 to a second, and loudness mostly as a ratio
 * to an earlier measurement.
 */
#include "audio/SoundVoices.h"

#include "audio/AudioBus.h"
#include "audio/SoundInstance.h"
#include "audio/SoundSystem.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class SoundVoicesTest : public LoopbackAudioTest {
protected:
    // The bus index is carried in the same word as the flags, so callers combine both with a
    // bitwise or; without a bus the sound goes to the effects bus. Since EXPECT_NE does not leave
    // the function, null has to be tested again before the play.
    SoundVoice* startTone(u32 flags, f32 seconds = 2.0f)
    {
        SoundVoice* voice = SoundVoices::start(nullptr, tone(seconds), flags);
        EXPECT_NE(voice, nullptr);
        if (voice)
            voice->playNow();
        return voice;
    }
};

TEST_F(SoundVoicesTest, AVoiceIsHeardFromItsStartUntilItsStop)
{
    SoundVoice* voice = startTone(kVoiceFlagLooping);
    EXPECT_EQ(voice->channel, nullptr); // nothing happens before the update
    EXPECT_GT(ticks(6).total(), 0.2);   // heard from the tick of the update on
    EXPECT_TRUE(voice->isPlaying());
    // The voice counts as stopped at once, while its channel and the sound last until an update
    // has run.
    voice->stop();
    EXPECT_FALSE(voice->isPlaying());
    ticks(2);
    EXPECT_LT(ticks(4).total(), 1e-4);
    EXPECT_EQ(voice->channel, nullptr);
}

// Offsets in decibels add up, so gains multiply: -20 dB gives 0.1, and a further -6 dB on the
// master gives 0.1 * 0.501 = 0.0501 of the full level.
TEST_F(SoundVoicesTest, ABusOffsetScalesTheVoicesOnIt)
{
    startTone(kVoiceFlagLooping | BUS_DIALOG);
    ticks(3);
    const f64 full = ticks(10).total();
    SoundVoices::globalLink().child(BUS_DIALOG).setVolume(-20.0f);
    // These ticks let the new volume reach the output, so that the measurement holds no samples at
    // the old level.
    ticks(2);
    EXPECT_NEAR(ticks(10).total() / full, 0.1, 0.01);
    SoundVoices::globalLink().master().setVolume(-6.0f); // the master bus counts as well
    ticks(2);
    EXPECT_NEAR(ticks(10).total() / full, 0.1 * 0.501, 0.005);
}

// An offset of 10 dB would be a gain of about 3.16; the ratio of 1 shows that the gain is cut at
// unity.
TEST_F(SoundVoicesTest, AMasterOffsetAboveZeroStillPlaysAtUnityGain)
{
    startTone(kVoiceFlagLooping);
    ticks(3);
    const f64 full = ticks(10).total();
    SoundVoices::globalLink().master().setVolume(10.0f);
    ticks(2);
    EXPECT_NEAR(ticks(10).total() / full, 1.0, 0.01);
}

TEST_F(SoundVoicesTest, APositionedVoiceSoundsFromItsSide)
{
    SoundVoice* voice = startTone(kVoiceFlagLooping | kVoiceFlag3D);
    voice->setPosition(Vec3{5, 0, 0}); // the listener looks along +Y with +X on its right
    ticks(3);
    const Levels right = ticks(10);
    EXPECT_GT(right.right, 0.1);
    EXPECT_GT(right.right, 10 * right.left);
    voice->setPosition(Vec3{-5, 0, 0});
    ticks(2);
    const Levels left = ticks(10);
    EXPECT_GT(left.left, 10 * left.right);
}

// The three voices share one definition, which is what makes them the same sound. The update lets
// the first two through and ends the third instead of delaying it. Loops are exempt, since
// dropping one would silence it for good.
TEST_F(SoundVoicesTest, ThreeStartsOfOneSoundInOneUpdateKeepTwo)
{
    const SoundDefinition* shared = tone(1.0f);
    SoundVoice* voices[3];
    for (SoundVoice*& voice : voices) {
        voice = SoundVoices::start(nullptr, shared, 0);
        voice->play(0.0f);
    }
    tick();
    EXPECT_TRUE(voices[0]->isPlaying());
    EXPECT_TRUE(voices[1]->isPlaying());
    EXPECT_FALSE(voices[2]->isPlaying());
    EXPECT_EQ(voices[2]->channel, nullptr);

    SoundVoice* loops[3];
    for (SoundVoice*& voice : loops) {
        voice = SoundVoices::start(nullptr, shared, kVoiceFlagLooping);
        voice->playNow();
    }
    tick();
    for (SoundVoice* voice : loops)
        EXPECT_TRUE(voice->isPlaying());
}

TEST_F(SoundVoicesTest, TheTwentyFirstStartOfAnUpdateWaitsForTheNext)
{
    std::vector<SoundVoice*> voices;
    for (int i = 0; i < kMaxStartsPerUpdate + 1; ++i) {
        // Each start gets a tone of its own, because a shared one would run into the limit of two
        // starts per sound before the limit per update is reached.
        voices.push_back(SoundVoices::start(nullptr, tone(1.0f), 0));
        voices.back()->playNow();
    }
    tick();
    for (int i = 0; i < kMaxStartsPerUpdate; ++i)
        EXPECT_NE(voices[size_t(i)]->channel, nullptr) << i;
    EXPECT_EQ(voices.back()->channel, nullptr);
    EXPECT_TRUE(voices.back()->isPlaying()); // still requested
    tick();
    EXPECT_NE(voices.back()->channel, nullptr);
}

// A one-shot that cannot be heard when it starts is ended and never gets a channel, unlike a loop,
// which waits out of range.
TEST_F(SoundVoicesTest, AOneShotStartedInsideItsMutedRangeEndsAtOnce)
{
    SoundVoice* voice = SoundVoices::startAt(nullptr, tone(1.0f), kVoiceFlag3D | kVoiceFlagMuteInsideMin,
                                             Vec3{1, 0, 0}, 0.0f);
    ASSERT_NE(voice, nullptr);
    tick();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(voice->channel, nullptr);
}

TEST_F(SoundVoicesTest, ALoopThatLeavesItsRangeFadesOutKeepsPlayingAndReturns)
{
    SoundVoice* voice = startTone(kVoiceFlagLooping | kVoiceFlag3D);
    voice->setMaxDistance(50.0f);
    voice->setFadeOutTime(0.5f);
    voice->setFadeInTime(0.25f);
    voice->setPosition(Vec3{0, 10, 0});
    ticks(5);
    EXPECT_GT(ticks(5).total(), 0.1);
    // At a distance of 80 the voice is beyond its maximum of 50, which starts the fade.
    voice->setPosition(Vec3{0, 80, 0});
    tick();
    // Half a second of fade, then the channel goes; the voice itself plays on.
    const int faded = tickUntil([&] { return voice->channel == nullptr; }, 60);
    // The fade of 0.5 seconds takes 30 ticks at 60 a second.
    EXPECT_NEAR(faded, 30, 2);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_LT(ticks(3).total(), 1e-4);
    voice->setPosition(Vec3{0, 10, 0});
    tick();
    EXPECT_NE(voice->channel, nullptr);
    // The voice has its channel back but fades in from below full level; 0.25 seconds take about
    // 15 ticks, well inside the limit of 30 below.
    EXPECT_LT(voice->fadeLevel, 1.0f);
    tickUntil([&] { return voice->fadeLevel >= 1.0f; }, 30);
    EXPECT_GT(ticks(5).total(), 0.1);
}

TEST_F(SoundVoicesTest, SilencingAVoiceEndsAOneShotButOnlyFreesALoopsChannel)
{
    SoundVoice* once = startTone(0);
    SoundVoice* loop = startTone(kVoiceFlagLooping);
    tick();
    // At -100 dB both voices count as silent. The one-shot is ended, while the loop gives up its
    // channel and stays playing, so it could be heard again later.
    once->setVolume(-100.0f);
    loop->setVolume(-100.0f);
    tick();
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_EQ(loop->channel, nullptr);
}

// Both calls make isPlaying() true at once but give no channel before the update. A delay counts
// from the call: 0.5 seconds are 30 ticks.
TEST_F(SoundVoicesTest, PlayAndPlayNowStartAtTheNextUpdate)
{
    SoundVoice* delayed = SoundVoices::start(nullptr, tone(1.0f), 0);
    SoundVoice* now = SoundVoices::start(nullptr, tone(1.0f), 0);
    delayed->play(0.0f);
    now->playNow();
    EXPECT_TRUE(delayed->isPlaying());
    EXPECT_TRUE(now->isPlaying());
    tick();
    EXPECT_NE(delayed->channel, nullptr);
    EXPECT_NE(now->channel, nullptr);

    SoundVoice* later = SoundVoices::start(nullptr, tone(1.0f), 0);
    later->play(0.5f);
    const int waited = tickUntil([&] { return later->channel != nullptr; }, 60);
    EXPECT_NEAR(waited, 30, 1);
}

// A start during the refusal gives null, but a voice requested earlier is held and not dropped: it
// stays without a channel for three ticks and gets one as soon as the refusal ends.
TEST_F(SoundVoicesTest, IgnoredNewSoundsRefuseStartsAndHoldPendingOnes)
{
    SoundVoice* pending = SoundVoices::start(nullptr, tone(1.0f), 0);
    pending->playNow();
    SoundVoices::setIgnoreNewSounds(true);
    EXPECT_EQ(SoundVoices::start(nullptr, tone(1.0f), 0), nullptr);
    ticks(3);
    EXPECT_EQ(pending->channel, nullptr);
    EXPECT_TRUE(pending->isPlaying());
    SoundVoices::setIgnoreNewSounds(false);
    tick();
    EXPECT_NE(pending->channel, nullptr);
}

TEST_F(SoundVoicesTest, ReleasedVoicesReturnToThePoolOnceTheyHaveEnded)
{
    const int free = SoundVoices::freeCount();
    SoundVoice* stopped = startTone(kVoiceFlagLooping);
    SoundVoice* playing = startTone(0, 0.25f);
    tick();
    stopped->stop();
    stopped->release();
    playing->release();
    tick();
    // The stopped voice is back after one tick; the released one-shot is still sounding and keeps
    // its place, hence one less than before.
    EXPECT_EQ(SoundVoices::freeCount(), free - 1);
    EXPECT_FALSE(stopped->inUse());
    const int ended = tickUntil([&] { return SoundVoices::freeCount() == free; }, 60);
    EXPECT_NEAR(ended, 15, 3); // a quarter of a second
    EXPECT_EQ(SoundInstance::activeCount(), 0);
    // With no voice left to look after, the update is no longer queued.
    EXPECT_FALSE(SoundVoices::isUpdateQueued());
}

TEST_F(SoundVoicesTest, StartRefusesWhatCannotPlay)
{
    EXPECT_EQ(SoundVoices::start(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(SoundVoices::start(nullptr, tone(1.0f, 2), kVoiceFlag3D), nullptr); // stereo, format 0
    // A stereo sound may not be placed in 3D in format 0 but may in format 7. This voice is never
    // released.
    EXPECT_NE(
        SoundVoices::start(nullptr, definition(resbuild::sineTone(1, 440, 0.5f, 22050, 2), 7), kVoiceFlag3D),
        nullptr);
    std::vector<SoundVoice*> voices;
    while (SoundVoice* voice = SoundVoices::start(nullptr, tone(0.1f), 0))
        voices.push_back(voice);
    // One less than the pool size, because the stereo voice started above still holds its place.
    // Voices that were started but not played count as taken too.
    EXPECT_EQ(voices.size(), size_t(kSoundVoiceCount - 1));
}

TEST_F(SoundVoicesTest, DialogSoundsAreCountedOnTheirBusAndTheMaster)
{
    AudioBus* dialog = AudioBus::get(BUS_DIALOG);
    startTone(BUS_DIALOG, 0.2f);
    startTone(BUS_DIALOG, 0.3f);
    tick();
    EXPECT_EQ(dialog->playingCount, 2);
    EXPECT_EQ(AudioBus::root()->playingCount, 2);
    EXPECT_EQ(AudioBus::get(BUS_EFFECTS)->playingCount, 0);
    // The longer tone lasts 0.3 seconds, or 18 ticks, so both have ended and been counted down.
    ticks(30);
    EXPECT_EQ(dialog->playingCount, 0);
    EXPECT_EQ(AudioBus::root()->playingCount, 0);
}

TEST_F(SoundVoicesTest, AHandleDoesNotReachARecycledVoice)
{
    SoundVoice* first = startTone(0, 0.1f);
    void* handle = SoundVoices::handleOf(first);
    EXPECT_EQ(SoundVoices::fromHandle(handle), first);
    first->release();
    // The tone of 0.1 seconds is over after about 6 ticks, and the released voice is then back in
    // the pool.
    ticks(12);
    EXPECT_EQ(SoundVoices::fromHandle(handle), nullptr);
    // Hand every voice out again: one of them is the first voice, under a new handle.
    std::vector<SoundVoice*> voices;
    while (SoundVoice* voice = SoundVoices::start(nullptr, tone(0.1f), 0))
        voices.push_back(voice);
    EXPECT_EQ(SoundVoices::fromHandle(handle), nullptr);
    // The voice is the same object as before, but only its new handle leads to it; the old one
    // stays dead even while the voice is in use.
    EXPECT_EQ(SoundVoices::fromHandle(SoundVoices::handleOf(first)), first);
    EXPECT_EQ(SoundVoices::fromHandle(nullptr), nullptr);
}

TEST_F(SoundVoicesTest, PausingABusPausesExactlyItsVoices)
{
    SoundVoice* effect = startTone(kVoiceFlagLooping | BUS_EFFECTS);
    SoundVoice* music = startTone(kVoiceFlagLooping | BUS_MUSIC);
    tick();
    // The voices on the bus report the pause at once; their channels are checked after the next
    // tick. A paused voice leaves the playing count and joins it again on resume.
    AudioBus::pause(AudioBus::get(BUS_MUSIC));
    EXPECT_TRUE(music->isPaused());
    EXPECT_FALSE(effect->isPaused());
    tick();
    EXPECT_TRUE(music->channel->isPaused());
    EXPECT_EQ(AudioBus::get(BUS_MUSIC)->playingCount, 0);
    AudioBus::resume(AudioBus::get(BUS_MUSIC));
    tick();
    EXPECT_FALSE(music->channel->isPaused());
    EXPECT_EQ(AudioBus::get(BUS_MUSIC)->playingCount, 1);
}

TEST_F(SoundVoicesTest, UnloadingAFileStopsItsSoundsAndFinishesOnALaterTry)
{
    TempDir dir;
    loadSounds("sounds.res", {{"sounds/drone", resbuild::sineTone(2, 440, 0.5f, 22050)}});
    const void* drone = ResourceManager::find("sounds/drone", kSoundDefinitionTag);
    ASSERT_NE(drone, nullptr);
    SoundVoice* voice = SoundVoices::start(nullptr, soundDefinition(drone), kVoiceFlagLooping);
    voice->playNow();
    ticks(3);
    EXPECT_TRUE(SoundVoices::isDataInUse(drone, 1));
    // Asking is what stops the sounds that use the file. The answer is still no, since the voice's
    // channel may read the data until an update has let it go, so the owner has to ask again.
    EXPECT_FALSE(groups[0]->releaseFiles(kReleaseAsk));
    EXPECT_FALSE(voice->isPlaying()); // stopped by the release question
    const int tries = tickUntil([&] { return groups[0]->releaseFiles(kReleaseAsk); }, 10);
    EXPECT_LT(tries, 10);
    // More than zero shows that the file was not given up before a tick had passed, and less than
    // ten that it did happen within the limit.
    EXPECT_GT(tries, 0);
    EXPECT_EQ(voice->channel, nullptr);
    EXPECT_LT(ticks(3).total(), 1e-4);
}

// A plain TEST without the loopback fixture, so no device is open. The pool is created all the
// same, which shows that the starts are refused for want of a system and not of voices.
TEST(SoundVoicesWithoutSound, NothingStartsAndNothingFails)
{
    ASSERT_EQ(SoundSystem::system(), nullptr); // as after "-nosound"
    SoundVoices::createPool();
    // The definition is read in place from these bytes, so the vector has to live as long as the
    // calls that use it.
    std::vector<u8> data = resbuild::writeSoundDefinition(resbuild::sineTone(1, 440, 0.5f, 22050)).bytes();
    EXPECT_EQ(SoundVoices::start(nullptr, soundDefinition(data.data()), 0), nullptr);
    EXPECT_EQ(SoundInstance::acquire(AudioBus::get(0), soundDefinition(data.data()), false, false), nullptr);
    SoundVoices::stopAll(false);
    SoundSystem::setListener(Vec3{1, 2, 3}, kQuatIdentity, Vec3{0, 0, 0});
    EXPECT_EQ(SoundSystem::listenerPosition()->x, 0.0f); // no system: the listener is left alone
    SoundVoices::destroyAll();
}

} // namespace
