/*
 * Checks the ring buffer that streamed music is written into: its size, the play and write
 * positions, the volume and the formats it refuses. The state goes from 0 without a ring to 1 once
 * setupStream succeeds and to 2 while playing, and stopChannel leads back to 1. Positions and
 * sizes are in bytes. The functions share one stream, so the fixture stops and releases it after
 * each test.
 */
#include "audio/StreamingLowLevel.h"

#include "tests/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class StreamingLowLevelTest : public LoopbackAudioTest {
protected:
    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        streaming_lowlevel::createMusicGroup();
    }
    void TearDown() override
    {
        // The channel is stopped before the stream it plays is released, and both go before the
        // base is torn down.
        streaming_lowlevel::stopChannel();
        streaming_lowlevel::releaseStream();
        LoopbackAudioTest::TearDown();
    }
};

TEST_F(StreamingLowLevelTest, ARingHoldsTwoSecondsAndKeepsTheSafeGapAheadOfTheCursor)
{
    ASSERT_TRUE(streaming_lowlevel::setupStream(kMusicFormatPcm16, 2, 32000));
    // Two channels of 2 bytes at 32000 frames make 128000 bytes a second, so two seconds take
    // 256000.
    EXPECT_EQ(streaming_lowlevel::getBufferSize(), 256000);
    EXPECT_EQ(streaming_lowlevel::getState(), 1);
    streaming_lowlevel::play();
    EXPECT_EQ(streaming_lowlevel::getState(), 2);
    // Both start values differ from the expected ones, so the call is seen to write them.
    s32 safe = 0, play = -1;
    ASSERT_TRUE(streaming_lowlevel::getPlayPosition(&safe, &play));
    EXPECT_EQ(play, 0);
    EXPECT_EQ(safe, 8000);
    ticks(7);
    ASSERT_TRUE(streaming_lowlevel::getPlayPosition(&safe, &play));
    EXPECT_GT(play, 0);
    EXPECT_EQ(play % 4, 0);
    // The gap of 8000 bytes is a sixteenth of a second here, rounded up to a whole frame of 4
    // bytes: a cursor at 4000 gives 12000. Seven ticks stay far from the ring's end, so no wrap
    // enters the sum.
    EXPECT_EQ(safe, (play + 8000 + 3) & ~3);
    streaming_lowlevel::stopChannel();
    EXPECT_EQ(streaming_lowlevel::getState(), 1);
    // While stopped the call answers false but still fills in the positions of a ring at its
    // beginning.
    EXPECT_FALSE(streaming_lowlevel::getPlayPosition(&safe, &play));
    EXPECT_EQ(safe, 8000);
    EXPECT_EQ(play, 0);
}

TEST_F(StreamingLowLevelTest, WritesWrapAndMoveTheWritePosition)
{
    ASSERT_TRUE(streaming_lowlevel::setupStream(kMusicFormatPcm16, 2, 32000));
    const std::vector<u8> data(2000, 7);
    // The write runs over the end: 255000 + 2000 - 256000 = 1000.
    EXPECT_EQ(streaming_lowlevel::write(255000, data.data(), 2000), 2000);
    EXPECT_EQ(streaming_lowlevel::writePosition(), 1000);
    EXPECT_EQ(streaming_lowlevel::write(5000, data.data(), 100), 100);
    EXPECT_EQ(streaming_lowlevel::writePosition(), 5100);
    // An empty write leaves the position alone and does not move it to 6000.
    EXPECT_EQ(streaming_lowlevel::writeSilence(6000, 0), 0);
    EXPECT_EQ(streaming_lowlevel::writePosition(), 5100);
    EXPECT_EQ(streaming_lowlevel::writeSilence(6000, 400), 400);
    EXPECT_EQ(streaming_lowlevel::writePosition(), 6400);
    EXPECT_EQ(streaming_lowlevel::write(0, data.data(), 300000), -1); // more than the ring
}

// Each level is turned into a gain before averaging: (0.5 + 1) / 2 = 0.75. Averaging the decibels
// instead would give about 0.71.
TEST_F(StreamingLowLevelTest, TheVolumeIsTheMeanOfTwoGains)
{
    ASSERT_TRUE(streaming_lowlevel::setupStream(kMusicFormatPcm8, 1, 22050));
    streaming_lowlevel::setVolumeDb(-6.0206f, 0.0f);
    EXPECT_NEAR(streaming_lowlevel::volume(), 0.75f, 1e-4);
    streaming_lowlevel::setVolumeDb(-100.0f, -100.0f);
    EXPECT_NEAR(streaming_lowlevel::volume(), 1e-5f, 1e-7);
}

TEST_F(StreamingLowLevelTest, FormatsWithoutBytesMakeNoRing)
{
    EXPECT_FALSE(streaming_lowlevel::setupStream(kMusicFormatPcm16, 0, 32000));
    EXPECT_FALSE(streaming_lowlevel::setupStream(kMusicFormatPcm16, 2, 0));
    EXPECT_FALSE(streaming_lowlevel::setupStream(kMusicFormatPcm16, 2, 0x7FFFFFFF)); // past 31 bits
    EXPECT_EQ(streaming_lowlevel::getState(), 0);
    // No channels means frames of no bytes, which has to answer 0 and not divide by zero. With two
    // channels a frame takes 4 bytes in 16 bits, so 1000 / 4 = 250, and 2 bytes in 8 bits, so 500.
    EXPECT_EQ(streaming_lowlevel::bytesToFrames(1000, kMusicFormatPcm16, 0), 0);
    EXPECT_EQ(streaming_lowlevel::bytesToFrames(1000, kMusicFormatPcm16, 2), 250);
    EXPECT_EQ(streaming_lowlevel::bytesToFrames(1000, kMusicFormatPcm8, 2), 500);
}

// Each call runs in a child process, so its exit with code 3 does not end the test program. The
// format is refused without any device or ring being set up.
TEST(StreamingLowLevelDeathTest, AnUnknownFormatIsFatal)
{
    EXPECT_EXIT(streaming_lowlevel::setupStream(2, 2, 32000), testing::ExitedWithCode(3),
                "Bogus format to streaming_lowlevel::setupStream\\(\\)");
    EXPECT_EXIT(streaming_lowlevel::bytesToFrames(100, 3, 1), testing::ExitedWithCode(3),
                "Unsupported format on the winpc.");
}

} // namespace
