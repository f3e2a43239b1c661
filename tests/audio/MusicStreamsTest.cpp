/*
 * Plays generated sine tones through MusicStreams on the loopback device and follows level, pitch
 * and the number of active streams from tick to tick. The start helper packs the tones into a file
 * and opens it with a new player; a test then queues names, calls play with a fade time and ticks.
 * Streams are told apart by pitch, read as zero crossings from the last mix. The last tests need
 * no device: they cover the record pool, the choice of file name and the refusal of bad records at
 * load.
 */
#include "audio/MusicStreams.h"

#include "audio/SoundSystem.h"
#include "audio/StreamingLowLevel.h"
#include "core/Language.h"
#include "core/ResourceFile.h"
#include "core/Scheduler.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Sign changes of the left side of the last tick's mix: about twice the pitch per 1/60 s.
int zeroCrossings(const std::vector<f32>& mix)
{
    // 440 Hz gives 2 * 440 / 60, or about 15 crossings a tick, and 880 Hz about 29. Zero counts as
    // positive, so silence gives none.
    int count = 0;
    for (size_t i = 2; i < mix.size(); i += 2)
        count += (mix[i - 2] < 0.0f) != (mix[i] < 0.0f) ? 1 : 0;
    return count;
}

class MusicStreamsTest : public LoopbackAudioTest {
protected:
    void TearDown() override
    {
        // A test may end with no player, or with one it has already shut down, so shutdown has to
        // bear a second call.
        if (player) {
            player->shutdown();
            player.reset();
        }
        // The low-level channel and stream are shared by the process. They are released after the
        // player that feeds them and before the sound system closes.
        streaming_lowlevel::stopChannel();
        streaming_lowlevel::releaseStream();
        LoopbackAudioTest::TearDown();
    }

    void start(const resbuild::MusicStreamSet& streams)
    {
        resbuild::ResourceFileWriter writer;
        streams.addTo(writer);
        writeResourceFile("streams.res", writer);
        player = std::make_unique<MusicStreams>();
        player->init("streams.res");
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(player->file(), nullptr);
        ASSERT_EQ(player->file()->state(), RESOURCE_FILE_LOADED);
    }

    static resbuild::PcmSamples music(f32 seconds, f32 pitch, u32 rate = 22050, u32 channels = 1)
    {
        return resbuild::sineTone(seconds, pitch, 0.5f, rate, channels);
    }

    TempDir dir;
    std::unique_ptr<MusicStreams> player;
};

TEST_F(MusicStreamsTest, TwoStreamsPlayBackToBackAfterTheFadeIn)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/a", music(1.0f, 440));
    streams.add("music/b", music(1.0f, 880));
    start(streams);
    ASSERT_TRUE(player->queue("music/a"));
    ASSERT_TRUE(player->queue("music/b"));
    EXPECT_NEAR(player->secondsQueued(), 2.0f, 0.01f);
    player->play(0.5f);

    std::vector<f64> level;
    std::vector<int> crossings;
    std::vector<int> active;
    // Three seconds for two seconds of music, which leaves room for the start and for the silence
    // after the end.
    for (int i = 0; i < 180; ++i) {
        level.push_back(tick().total());
        crossings.push_back(zeroCrossings(lastMix));
        active.push_back(player->activeCount());
    }
    // Index of the first audible tick. The checks below count from it, so they do not depend on
    // how long the channel takes to start.
    int first = 0;
    while (first < 180 && level[size_t(first)] < 0.01)
        ++first;
    ASSERT_LT(first, 20);
    // Rising over half a second, then level.
    EXPECT_LT(level[size_t(first + 2)], 0.5 * level[size_t(first + 40)]);
    // The fade lasts 30 ticks, so tick 40 is at full level. The loop below starts at 32, just past
    // the fade, and stops at 118, just short of the 120 ticks the music lasts.
    const f64 full = level[size_t(first + 40)];
    // No gap: every tick of the two seconds after the fade is heard at full level.
    for (int i = first + 32; i < first + 118; ++i)
        EXPECT_GT(level[size_t(i)], 0.8 * full) << "tick " << i;
    // The first stream's pitch, then the second's, one second after the start.
    EXPECT_NEAR(crossings[size_t(first + 30)], 15, 2);
    // Tick 30 lies in the middle of the first one-second stream and tick 90 in the middle of the
    // second.
    EXPECT_NEAR(crossings[size_t(first + 90)], 29, 2);
    // Each stream is freed once the cursor has passed its end.
    EXPECT_EQ(active[size_t(first + 50)], 2);
    // The first stream ended at about tick 60, so by tick 70 only the second is left.
    EXPECT_EQ(active[size_t(first + 70)], 1);
    EXPECT_EQ(active.back(), 0);
    EXPECT_LT(level.back(), 1e-4);
}

TEST_F(MusicStreamsTest, StopAllWithoutAFadeEndsTheMusicAtOnce)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/a", music(3.0f, 440));
    streams.add("music/b", music(3.0f, 440));
    start(streams);
    player->queue("music/a");
    player->queue("music/b");
    player->play(0.0f);
    ticks(30);
    EXPECT_GT(ticks(5).total(), 0.1);
    player->stopAll(0.0f);
    // The stop is carried out by the player's next run, so a tick comes before the checks.
    tick();
    EXPECT_EQ(player->fadeLevel(), 0.0f);
    EXPECT_FALSE(player->isStarted());
    // A few more ticks let the streams be retired and the sound already buffered leave the mix.
    ticks(3);
    EXPECT_EQ(player->activeCount(), 0);
    EXPECT_LT(ticks(3).total(), 1e-4);
}

TEST_F(MusicStreamsTest, NewMusicAfterAStopFadesTheOldOutFirst)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/old", music(4.0f, 440));
    streams.add("music/new", music(2.0f, 880));
    start(streams);
    player->queue("music/old");
    player->play(0.0f);
    ticks(20);
    // The new music is queued and started while the old still has a second of fading to do, so it
    // has to wait for that.
    player->stopAll(1.0f);
    player->queue("music/new");
    player->play(0.25f);
    ticks(30);
    // Thirty ticks are half of the one-second fade.
    EXPECT_NEAR(player->fadeLevel(), 0.5f, 0.05f);
    EXPECT_NEAR(zeroCrossings(lastMix), 15, 2); // still the old music
    // The threshold of 25 lies between the old music's 15 crossings and the new music's 29. About
    // 30 ticks of fade remain, so a limit of 60 leaves as many again for the new start.
    const int ended = tickUntil([&] { return zeroCrossings(lastMix) > 25; }, 120);
    EXPECT_LT(ended, 60);
    EXPECT_EQ(player->activeCount(), 1);
}

TEST_F(MusicStreamsTest, HaltingStopsTheChannelAndLiftingItRestartsIt)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/a", music(3.0f, 440));
    start(streams);
    player->queue("music/a");
    player->play(0.0f);
    ticks(10);
    // State 2 is read while music is heard and 1 while it is halted. Either change shows only
    // after a tick.
    EXPECT_EQ(streaming_lowlevel::getState(), 2);
    player->setHalted(true);
    tick();
    EXPECT_EQ(streaming_lowlevel::getState(), 1);
    EXPECT_LT(ticks(3).total(), 1e-4);
    player->setHalted(false);
    tick();
    EXPECT_EQ(streaming_lowlevel::getState(), 2);
    EXPECT_GT(ticks(3).total(), 0.1);
}

TEST_F(MusicStreamsTest, AStreamOfAnotherFormatWaitsForANewRing)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/mono", music(0.5f, 440));
    streams.add("music/stereo", music(0.5f, 880, 32000, 2));
    start(streams);
    player->queue("music/mono");
    player->queue("music/stereo");
    player->play(0.0f);
    int quietAfterSound = 0;
    bool heard = false;
    int highPitch = 0;
    for (int i = 0; i < 120; ++i) {
        const f64 l = tick().total();
        heard = heard || l > 0.1;
        // Counts silent ticks after the first sound while one stream is still active: the mono one
        // is gone and the stereo one not yet heard. Without the heard flag, the silence before the
        // start could count too.
        if (heard && l < 0.01 && player->activeCount() == 1)
            quietAfterSound += 1;
        if (l > 0.1 && zeroCrossings(lastMix) > 25)
            highPitch += 1;
    }
    EXPECT_GT(quietAfterSound, 0); // the short stop while the ring is rebuilt
    // Half a second of the 880 Hz stream is 30 ticks; more than 20 leaves room for ticks cut at
    // its ends.
    EXPECT_GT(highPitch, 20);
    EXPECT_EQ(player->activeCount(), 0);
}

TEST_F(MusicStreamsTest, AnEmptyStreamIsRetiredAndGivesItsRecordBack)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/empty", resbuild::PcmSamples{});
    streams.add("music/a", music(0.25f, 440));
    start(streams);
    player->queue("music/a");
    player->play(0.0f);
    // The quarter-second stream lasts 15 ticks, so the empty one is queued while it still plays.
    ticks(10);
    ASSERT_TRUE(player->queue("music/empty"));
    player->play(0.0f);
    tickUntil([&] { return player->activeCount() == 0; }, 120);
    EXPECT_EQ(player->activeCount(), 0);
    // Filling every record succeeds only if both earlier streams gave theirs back; a single lost
    // record would make the last queue call fail.
    for (int i = 0; i < kMusicStreamRecords; ++i)
        EXPECT_TRUE(player->queue("music/empty")) << i;
}

TEST_F(MusicStreamsTest, QueueRefusesUnknownNamesOtherTypesAndASeventeenthStream)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/a", music(0.25f, 440));
    start(streams);
    EXPECT_FALSE(player->queue("music/none"));
    EXPECT_FALSE(player->queue(nullptr));
    // One name may be queued many times over, and each call takes a record of its own.
    for (int i = 0; i < kMusicStreamRecords; ++i)
        ASSERT_TRUE(player->queue("music/a"));
    EXPECT_FALSE(player->queue("music/a"));
    EXPECT_EQ(player->activeCount(), kMusicStreamRecords);
}

TEST_F(MusicStreamsTest, ShutdownDropsTheStreamsThatLayInTheFile)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/a", music(3.0f, 440));
    start(streams);
    player->queue("music/a");
    player->queue("music/a");
    player->play(0.0f);
    ticks(10);
    // One stream is playing and another waits behind it, so shutdown has to drop both kinds.
    player->shutdown();
    EXPECT_EQ(player->file(), nullptr);
    EXPECT_EQ(player->activeCount(), 0);
    EXPECT_EQ(player->secondsQueued(), 0.0f);
    ticks(5); // nothing reads the released data
    EXPECT_LT(ticks(3).total(), 1e-4);
    EXPECT_FALSE(player->queue("music/a"));
}

TEST_F(MusicStreamsTest, ReleasingTheSoundSystemUnderPlayingMusicIsSafe)
{
    resbuild::MusicStreamSet streams;
    streams.add("music/a", music(3.0f, 440));
    start(streams);
    player->queue("music/a");
    player->play(0.0f);
    ticks(10);
    SoundSystem::shutdown();
    // Runs the scheduler alone: the fixture's tick would also render from the device that has just
    // been shut down.
    for (int i = 0; i < 10; ++i)
        tickInstance();
    EXPECT_EQ(streaming_lowlevel::getState(), 0);
}

TEST(MusicStreamRequestPool, HandsOutInArrayOrderAndTakesBackAtTheTail)
{
    // The pool works from construction on, with no init and no file.
    MusicStreams player;
    MusicStreamRecord* taken[kMusicStreamRecords];
    for (int i = 0; i < kMusicStreamRecords; ++i) {
        taken[i] = player.takeFree();
        ASSERT_NE(taken[i], nullptr);
        // A record handed out is linked to itself, which shows that it has left the free list.
        EXPECT_TRUE(taken[i]->selfLinked());
        if (i > 0) {
            EXPECT_EQ(taken[i] - taken[i - 1], 1);
        }
    }
    EXPECT_EQ(player.takeFree(), nullptr);
    player.giveBack(taken[3]);
    player.giveBack(taken[0]);
    // First in, first out: 3 was given back before 0 and comes out before it. A stack would hand
    // out 0 first.
    EXPECT_EQ(player.takeFree(), taken[3]);
    EXPECT_EQ(player.takeFree(), taken[0]);
}

TEST(MusicStreams, TheStreamsFileFollowsTheLanguage)
{
    // The first argument outweighs the language: German gets this file here and its language file
    // below. German and Swedish share one file, while French gets the plain name.
    EXPECT_STREQ(MusicStreams::streamsFileName(true, kLanguageGerman), "demomusic.res");
    EXPECT_STREQ(MusicStreams::streamsFileName(false, kLanguageGerman), "streams_gerspaswe.res");
    EXPECT_STREQ(MusicStreams::streamsFileName(false, kLanguageSwedish), "streams_gerspaswe.res");
    EXPECT_STREQ(MusicStreams::streamsFileName(false, kLanguageFrench), "streams.res");
}

// A header with one bad field, its other values being ones that the other rows use or that are
// valid. The what text becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct BadRecord {
    const char* what;
    u16 formatCode;
    u16 channels;
    u32 rate;
    const char* message;
};

const BadRecord kBadRecords[] = {
    {"no_channels", 1, 0, 22050, "music stream: no channels"},
    {"no_rate", 1, 1, 0, "music stream: sample rate out of range"},
    {"unknown_format", 4, 1, 22050, "music stream: unknown format code"},
};

class MusicStreamDeathTest : public testing::TestWithParam<BadRecord> {};

TEST_P(MusicStreamDeathTest, ABadRecordIsRefusedAtLoad)
{
    TempDir dir;
    MusicStreamHeader header{};
    header.formatCode = GetParam().formatCode;
    header.channelCount = GetParam().channels;
    header.sampleRate = GetParam().rate;
    resbuild::ResourceData record;
    // The record is the header alone, written by hand and not through MusicStreamSet, with no
    // samples behind it.
    record.append(&header, sizeof header);
    resbuild::ResourceFileWriter writer;
    writer.add("music/bad", makeResourceTag("musc"), record);
    writeResourceFile("bad.res", writer);
    // The load runs in a child process, which must exit with code 3 and print the message on its
    // error output; the test process itself lives on.
    EXPECT_EXIT(loadResourceFile("bad.res", kLoadKeepOpen, true, nullptr), testing::ExitedWithCode(3),
                GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Records, MusicStreamDeathTest, testing::ValuesIn(kBadRecords),
                         [](const testing::TestParamInfo<BadRecord>& info) {
                             return std::string(info.param.what);
                         });

} // namespace
