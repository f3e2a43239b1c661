/*
 * Starts contact sounds from the shared voice pool and checks by loudness and free count that they
 * are heard and that their voices come back. One voice is returned by an explicit stop, the other
 * by itself when its sound ends.
 */
#include "audio/PhysicsSoundVoices.h"

#include "audio/SoundVoices.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PhysicsSoundVoicesTest : public LoopbackAudioTest {
protected:
    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        loadSounds("sounds.res", {{"sounds/thud", resbuild::sineTone(2.0f, 440, 0.5f, 22050)}});
    }

    TempDir dir;
    PhysicsSoundVoices& voices = PhysicsSoundVoices::instance();
};

TEST_F(PhysicsSoundVoicesTest, ALoopStartedAtAPositionIsHeardAndGoesBackToThePoolWhenStopped)
{
    const void* sound = voices.findSound("sounds/thud");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(voices.findSound("sounds/none"), nullptr);
    EXPECT_EQ(voices.findSound(nullptr), nullptr);

    // Counts are compared with this starting value, so the test does not depend on the pool's
    // size.
    const int freeBefore = SoundVoices::freeCount();
    ContactSoundVoice* voice = voices.startAt(0x30, sound, Vec3{1, 0, 0}, 0.0f);
    ASSERT_NE(voice, nullptr);
    voice->setVolume(-6.0f);
    voice->setPitch(0.5f);
    EXPECT_GT(ticks(6).total(), 0.05);
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(SoundVoices::freeCount(), freeBefore - 1);

    voice->stopAndRelease();
    ticks(2);
    // Only about 12 ticks of a two-second tone have passed, so the quiet comes from the stop and
    // not from the tone's end.
    EXPECT_LT(ticks(4).total(), 1e-4);
    EXPECT_EQ(SoundVoices::freeCount(), freeBefore);
}

TEST_F(PhysicsSoundVoicesTest, AnImpactReturnsToThePoolOnceItEnds)
{
    loadSounds("short.res", {{"sounds/tap", resbuild::sineTone(0.1f, 440, 0.5f, 22050)}});
    const int freeBefore = SoundVoices::freeCount();
    ContactSoundVoice* voice = voices.start(voices.findSound("sounds/tap"), 0x20);
    ASSERT_NE(voice, nullptr);
    voice->setStartDelay(0.0f);
    // Nothing stops this voice later; this call is what lets it go back after its 0.1 s, about 6
    // ticks.
    voice->returnToPoolWhenDone();
    EXPECT_GT(ticks(4).total(), 0.01);
    tickUntil([&] { return SoundVoices::freeCount() == freeBefore; }, 60);
    EXPECT_EQ(SoundVoices::freeCount(), freeBefore);
    EXPECT_EQ(voices.start(nullptr, 0x20), nullptr); // no sound: no voice
}

} // namespace
