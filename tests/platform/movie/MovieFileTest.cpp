/*
 * Writes short movies of solid colours with movie::writeMovie, reads them back through
 * movie::MovieFile and checks pictures, pacing, sound and refusals. Time comes from clocks the
 * tests set by hand, so whether a frame is due does not depend on how fast a test runs. The caller
 * drives playback: it opens the file, asks nextFrameDue, decodes the current frame if it wants the
 * picture, then steps with nextFrame. The sound tests add a loopback output and pull its samples
 * in slices while moving the same clock.
 */
#include "platform/movie/MovieFile.h"
#include "platform/movie/MovieWriter.h"
#include "platform/sound/SoundOutput.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 16;
constexpr std::uint32_t kRate = 25;
// 40000 at 25 frames a second. The division leaves no remainder, so the tests can probe one
// microsecond either side of a frame's time.
constexpr std::int64_t kFramePeriod = 1000000 / kRate; // microseconds

// One solid colour (0xAARRGGBB) per frame; far apart, so that a frame shown twice or out of
// order fails.
const std::uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF404040};
constexpr std::uint32_t kFrames = std::size(kColours);

class ManualClock : public movie::Clock {
public:
    std::int64_t microseconds() const override { return now; }
    std::int64_t now = 1000; // any start: the movie counts from its open
};

std::vector<std::uint32_t> solidFrames(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t colour : kColours)
        pixels.insert(pixels.end(), std::size_t(width) * height, colour);
    return pixels;
}

// The settings come by value: sound fields filled in by the caller pass through, while container,
// codec, size and rate are overwritten here.
movie::Result writeSolidMovie(const char* path, const char* container, const char* codec,
                              movie::MovieWriteSettings settings = {})
{
    settings.container = container;
    settings.codec = codec;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = kRate;
    // The temporary vector lives until writeMovie returns, so its pointer holds for the whole
    // call.
    return movie::writeMovie(path, settings, solidFrames(kWidth, kHeight).data(), kFrames);
}

// Largest difference over the four bytes, alpha included, so one wrong channel cannot be averaged
// away. 0xFF404040 against 0xFF3E4043 differs by 0, 2, 0 and 3 and gives 3.
int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return worst;
}

struct FormatCase {
    const char* container;
    const char* codec;
    int tolerance;             // per channel: the colour conversion and lossy codecs move colours a little
    std::uint32_t countAtOpen; // before the stream is read
};

// avi stores its frame count; matroska and nut give only a duration, so the count is estimated,
// and nut's duration ends where its last frame starts: reading the stream corrects it.
const FormatCase kFormats[] = {
    {"avi", "mpeg4", 12, kFrames},
    {"matroska", "ffv1", 4, kFrames},
    {"nut", "rawvideo", 0, kFrames - 1},
};

class MovieFileFormats : public testing::TestWithParam<FormatCase> {};

// Each frame is decoded into a buffer twice the movie's size whose rows are padded: the picture is
// scaled to fill it and the padding stays untouched.
TEST_P(MovieFileFormats, ReadsBackSizeCountAndColours)
{
    TempDir folder;
    std::filesystem::create_directories("movies");
    ASSERT_EQ(writeSolidMovie("movies/solid.bik", GetParam().container, GetParam().codec), movie::RESULT_OK);

    movie::MovieFile file;
    ManualClock clock;
    ASSERT_EQ(file.open("MOVIES\\Solid.bik", 0, &clock), movie::RESULT_OK) << "backslashes and any case";
    EXPECT_EQ(file.width(), kWidth);
    EXPECT_EQ(file.height(), kHeight);
    EXPECT_EQ(file.frameCount(), GetParam().countAtOpen);
    EXPECT_DOUBLE_EQ(file.framesPerSecond(), double(kRate));

    // The picture is 64 x 32 but a row takes 67 pixels, 268 bytes, so a decoder that took the
    // width for the pitch would misplace the rows.
    constexpr std::uint32_t kTargetWidth = kWidth * 2, kTargetHeight = kHeight * 2,
                            kPitchPixels = kTargetWidth + 3;
    constexpr std::uint32_t kPadding = 0x12345678;
    std::vector<std::uint32_t> target(std::size_t(kPitchPixels) * kTargetHeight, kPadding);
    for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
        ASSERT_EQ(file.currentFrame(), frame);
        // For nut the count starts at 4, so at frame 4 this holds only if stepping there has
        // already raised it to 5.
        ASSERT_LT(frame, file.frameCount()) << "every frame the stream holds is shown";
        ASSERT_EQ(file.decodeFrame(target.data(), kPitchPixels * 4, kTargetWidth, kTargetHeight),
                  movie::RESULT_OK);
        // x is 0, 32 or 63 and y is 0, 16 or 31: the last row and column show that the scaling
        // reaches the far edges.
        for (std::uint32_t y : {0u, kTargetHeight / 2, kTargetHeight - 1})
            for (std::uint32_t x : {0u, kTargetWidth / 2, kTargetWidth - 1})
                EXPECT_LE(channelDistance(target[y * kPitchPixels + x], kColours[frame]),
                          GetParam().tolerance)
                    << "frame " << frame << " at " << x << "," << y << ": " << std::hex
                    << target[y * kPitchPixels + x];
        EXPECT_EQ(target[kTargetWidth], kPadding) << "the row's padding is not written";
        file.nextFrame();
    }
    EXPECT_EQ(file.currentFrame(), kFrames);
    EXPECT_EQ(file.frameCount(), kFrames) << "the count is the stream's once it has ended";
    clock.now += kFramePeriod * 100;
    EXPECT_FALSE(file.nextFrameDue()) << "ended";
    EXPECT_EQ(file.decodeFrame(target.data(), kPitchPixels * 4, kTargetWidth, kTargetHeight),
              movie::RESULT_INVALID_PARAM);
    file.nextFrame();
    EXPECT_EQ(file.currentFrame(), kFrames) << "no step past the end";
}

INSTANTIATE_TEST_SUITE_P(Containers, MovieFileFormats, testing::ValuesIn(kFormats));

// Frame n is due n x 40000 microseconds after the open, counted from the open and not from the
// previous step.
TEST(MovieFile, NextFrameIsDueAtItsTimeByTheMoviesOwnRate)
{
    TempDir folder;
    ASSERT_EQ(writeSolidMovie("paced.bik", "matroska", "ffv1"), movie::RESULT_OK);
    movie::MovieFile file;
    ManualClock clock;
    ASSERT_EQ(file.open("paced.bik", 0, &clock), movie::RESULT_OK);
    EXPECT_TRUE(file.nextFrameDue()) << "the first frame is due at once";
    file.nextFrame();
    clock.now += kFramePeriod - 1;
    EXPECT_FALSE(file.nextFrameDue()) << "one microsecond early";
    clock.now += 1;
    EXPECT_TRUE(file.nextFrameDue());
    EXPECT_TRUE(file.nextFrameDue()) << "asking does not step";

    // A caller that falls behind gets each late frame in turn, none skipped.
    clock.now += kFramePeriod * 2;
    // The clock now stands 120000 microseconds after the open. Frame 2 was due at 80000 and frame
    // 3 is due at exactly 120000, so both answer true one after the other.
    file.nextFrame();
    EXPECT_TRUE(file.nextFrameDue());
    file.nextFrame();
    EXPECT_TRUE(file.nextFrameDue());
    file.nextFrame();
    EXPECT_FALSE(file.nextFrameDue()) << "caught up: frame 4 is not due before 160 ms";
    EXPECT_EQ(file.currentFrame(), 4u);
}

// currentFrame reaches the frame count as soon as the last frame is stepped past, while its
// picture is still up. lastFrameOver tells when that picture has had its full period.
TEST(MovieFile, TheLastFrameIsOnShowForItsTime)
{
    TempDir folder;
    ASSERT_EQ(writeSolidMovie("paced.bik", "matroska", "ffv1"), movie::RESULT_OK);
    movie::MovieFile file;
    ManualClock clock;
    ASSERT_EQ(file.open("paced.bik", 0, &clock), movie::RESULT_OK);
    // This is the time of frame 4, 160000 microseconds after the open. The movie ends at that
    // instant, and the last frame's time runs out at 200000.
    clock.now += kFramePeriod * (kFrames - 1);
    for (std::uint32_t frame = 0; frame < kFrames; ++frame)
        file.nextFrame();
    ASSERT_EQ(file.currentFrame(), kFrames) << "ended";
    EXPECT_FALSE(file.lastFrameOver()) << "the last frame has just been shown";
    clock.now += kFramePeriod - 1;
    EXPECT_FALSE(file.lastFrameOver()) << "one microsecond early";
    clock.now += 1;
    EXPECT_TRUE(file.lastFrameOver());
    file.close();
    EXPECT_FALSE(file.lastFrameOver()) << "closed";
}

// A clock of fixed steps of 1/60 s kept in nanoseconds and read in whole microseconds, rounded
// down, from an origin of any fraction of a microsecond.
class StepsClock : public movie::Clock {
public:
    explicit StepsClock(std::int64_t originNanoseconds) : origin(originNanoseconds) {}
    // Multiplying before dividing keeps the error of a step below one nanosecond instead of
    // letting it add up. Step 2 is 33333333 ns: with origin 0 it reads 33333, with origin 667 it
    // reads 33334.
    std::int64_t microseconds() const override { return (origin + steps * 1000000000 / 60) / 1000; }
    std::int64_t origin;
    std::int64_t steps = 0;
};

// At 30 frames a second frame n falls on step 2n: it is due there, whatever the origin's rounding.
TEST(MovieFile, AFrameThatFallsOnAStepIsDueAtThatStepFromAnyOrigin)
{
    TempDir folder;
    movie::MovieWriteSettings settings;
    settings.container = "matroska";
    settings.codec = "ffv1";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = 30;
    ASSERT_EQ(movie::writeMovie("steps.bik", settings, solidFrames(kWidth, kHeight).data(), kFrames),
              movie::RESULT_OK);
    // Frame 1 belongs at 33333.33 microseconds, yet with origin 0 the clock reads 33333 at its
    // step. A comparison that demanded the full fraction would show the frame a step late, while
    // one that is too generous fails the check at the odd step.
    for (std::int64_t origin : {0, 1, 333, 667, 999, 123456789}) {
        SCOPED_TRACE(origin);
        movie::MovieFile file;
        StepsClock clock(origin);
        ASSERT_EQ(file.open("steps.bik", 0, &clock), movie::RESULT_OK);
        for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
            clock.steps = 2 * frame;
            EXPECT_TRUE(file.nextFrameDue()) << "frame " << frame;
            file.nextFrame();
            clock.steps = 2 * frame + 1;
            EXPECT_FALSE(file.nextFrameDue()) << "frame " << frame + 1 << " a step early";
        }
        // Step 10 is the end of the fifth frame, 166666.67 microseconds, and the clock can read
        // 166666: the rounding matters for the last frame's end too.
        clock.steps = 2 * kFrames;
        EXPECT_TRUE(file.lastFrameOver());
    }
}

// A failed open leaves the object closed, with no size and no frame due. A folder counts as not
// found, while a file that exists but holds no movie gets its own result.
TEST(MovieFile, RefusesWhatIsNoMovie)
{
    TempDir folder;
    writeWholeFile(folder.file("text.bik"), "not a movie, only some words in a file\n");
    writeWholeFile(folder.file("empty.bik"), "");
    writeWholeFile(folder.file("noise.bik"), std::string(4096, '\x5a'));
    std::filesystem::create_directories("folder.bik");
    const struct {
        const char* path;
        movie::Result result;
    } kCases[] = {
        {"missing.bik", movie::RESULT_NOT_FOUND}, {"text.bik", movie::RESULT_NOT_A_MOVIE},
        {"empty.bik", movie::RESULT_NOT_A_MOVIE}, {"noise.bik", movie::RESULT_NOT_A_MOVIE},
        {"folder.bik", movie::RESULT_NOT_FOUND},  {nullptr, movie::RESULT_INVALID_PARAM},
    };
    for (const auto& c : kCases) {
        movie::MovieFile file;
        EXPECT_EQ(file.open(c.path, 0), c.result) << (c.path ? c.path : "null");
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.width(), 0u);
        EXPECT_FALSE(file.nextFrameDue());
    }
}

// open lets go of the old movie even when the new one cannot be found, so a caller cannot fall
// back on the earlier movie after an error.
TEST(MovieFile, AFailedOpenClosesTheMovieBefore)
{
    TempDir folder;
    ASSERT_EQ(writeSolidMovie("one.bik", "nut", "rawvideo"), movie::RESULT_OK);
    movie::MovieFile file;
    ASSERT_EQ(file.open("one.bik", 3), movie::RESULT_OK);
    EXPECT_EQ(file.audioTrack(), 3u);
    EXPECT_EQ(file.open("two.bik", 0), movie::RESULT_NOT_FOUND);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.frameCount(), 0u);
}

// The pitch is in bytes and must hold a full row: 32 pixels need 128, and 124 is one pixel short.
TEST(MovieFile, DecodeRefusesABufferTooSmallForItsPitch)
{
    TempDir folder;
    ASSERT_EQ(writeSolidMovie("small.bik", "nut", "rawvideo"), movie::RESULT_OK);
    movie::MovieFile file;
    ASSERT_EQ(file.open("small.bik", 0), movie::RESULT_OK);
    std::vector<std::uint32_t> target(kWidth * kHeight);
    EXPECT_EQ(file.decodeFrame(target.data(), kWidth * 4 - 4, kWidth, kHeight), movie::RESULT_INVALID_PARAM);
    EXPECT_EQ(file.decodeFrame(nullptr, kWidth * 4, kWidth, kHeight), movie::RESULT_INVALID_PARAM);
    EXPECT_EQ(file.decodeFrame(target.data(), 0, 0, 0), movie::RESULT_INVALID_PARAM);
    EXPECT_EQ(file.decodeFrame(target.data(), kWidth * 4, kWidth, kHeight), movie::RESULT_OK);
}

// The movie's sound on the loopback output, rendered 10 ms at a time while the movie is stepped at
// its pace.
class MovieFileSound : public testing::Test {
protected:
    // Inside this class kRate is the output's sample rate and hides the outer kRate of 25 frames a
    // second. writeSolidMovie lies outside the class and still uses 25.
    static constexpr int kRate = sound::kLoopbackRate;
    // Has to agree with the 10000 microseconds that slice() adds to the clock, or sound and
    // pictures would drift apart.
    static constexpr int kSlice = kRate / 100;

    void SetUp() override
    {
        ASSERT_EQ(sound::System::create(&output), sound::RESULT_OK);
        ASSERT_EQ(output->init(4, 0, sound::DEVICE_LOOPBACK), sound::RESULT_OK);
    }
    void TearDown() override
    {
        file.close(); // its voice goes before the output
        if (output)
            output->release();
    }

    // A movie with a 440 Hz tone of 0.2 s on the left and silence on the right: as long as its
    // pictures, with the rate given.
    void writeToneMovie(const char* path, int rate)
    {
        std::vector<std::int16_t> samples;
        const int frames = rate / 5;
        for (int i = 0; i < frames; ++i) {
            // Left comes first, then right. The peak of 16000 is 0.488 of full scale, and 0.488 /
            // 1.414 gives the rms of about 0.35 that the playback test looks for. At 22050 Hz the
            // loop makes 4410 such pairs.
            samples.push_back(std::int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate))));
            samples.push_back(0);
        }
        movie::MovieWriteSettings settings;
        settings.audioSamples = samples.data();
        settings.audioFrames = std::uint32_t(frames);
        settings.audioChannels = 2;
        settings.audioRate = std::uint32_t(rate);
        ASSERT_EQ(writeSolidMovie(path, "nut", "rawvideo", settings), movie::RESULT_OK);
    }

    // Root mean square of each side over one slice, after stepping the movie when a frame is due.
    std::pair<double, double> slice()
    {
        // The order matters: the clock moves first, then the pictures, and the movie feeds its
        // sound before the output is updated and rendered. One step at most is enough, as a frame
        // lasts four slices.
        clock.now += 10000;
        if (file.nextFrameDue())
            file.nextFrame();
        file.feedAudio();
        output->update();
        std::vector<float> out(kSlice * 2);
        output->renderSamples(out.data(), kSlice);
        double left = 0, right = 0;
        for (int i = 0; i < kSlice; ++i) {
            left += double(out[2 * i]) * out[2 * i];
            right += double(out[2 * i + 1]) * out[2 * i + 1];
        }
        return {std::sqrt(left / kSlice), std::sqrt(right / kSlice)};
    }

    sound::System* output = nullptr;
    ManualClock clock;
    movie::MovieFile file;
};

// 22.05 kHz comes out at the output's rate; after its end the ring plays silence, also when it has
// wrapped round past what was written.
TEST_F(MovieFileSound, TheTrackPlaysOnceOnTheOutput)
{
    TempDir folder;
    writeToneMovie("tone.bik", 22050);
    ASSERT_EQ(file.open("tone.bik", 0, &clock, output), movie::RESULT_OK);
    ASSERT_TRUE(file.hasAudio());
    double loudLeft = 0, loudRight = 0, lateLoudest = 0;
    // The tone is judged over slices 5 to 19, which is 50 to 200 ms. Silence is asked for from 350
    // ms on, which leaves 150 ms after the track's end for sound still on its way out.
    for (int i = 0; i < 150; ++i) { // 1.5 s
        const auto [left, right] = slice();
        if (i >= 5 && i < 20) {
            loudLeft = std::max(loudLeft, left);
            loudRight = std::max(loudRight, right);
        }
        if (i >= 35)
            lateLoudest = std::max(lateLoudest, std::max(left, right));
    }
    EXPECT_EQ(file.currentFrame(), kFrames) << "the pictures played at their pace";
    EXPECT_GT(loudLeft, 0.2) << "the tone, at about 0.35 rms";
    EXPECT_LT(loudRight, 0.02) << "the right side is silent";
    EXPECT_LT(lateLoudest, 1e-4) << "nothing after the track's end";
}

// Asking for a track that is not there is no error: open succeeds, hasAudio is false and the
// pictures keep their pace.
TEST_F(MovieFileSound, ATrackTheFileLacksLeavesTheMovieSilent)
{
    TempDir folder;
    // This kRate is the class's, so the tone already has the output's rate.
    writeToneMovie("tone.bik", kRate);
    ASSERT_EQ(file.open("tone.bik", 2, &clock, output), movie::RESULT_OK);
    EXPECT_FALSE(file.hasAudio());
    double loudest = 0;
    for (int i = 0; i < 30; ++i) {
        const auto [left, right] = slice();
        loudest = std::max(loudest, std::max(left, right));
    }
    EXPECT_LT(loudest, 1e-4);
    EXPECT_EQ(file.currentFrame(), kFrames);

    // Opened again with no close between. Sound needs both an output and a track the file has.
    ASSERT_EQ(file.open("tone.bik", 1, &clock, nullptr), movie::RESULT_OK);
    EXPECT_FALSE(file.hasAudio()) << "no output given";
    ASSERT_EQ(file.open("tone.bik", 1, &clock, output), movie::RESULT_OK);
    EXPECT_TRUE(file.hasAudio()) << "track 1 is the file's first";
}

// One fault is given at a time and put right before the next, so a result has a single cause. An
// unknown encoder or container is RESULT_ENCODE, and a folder that does not exist is
// RESULT_NOT_FOUND.
TEST(MovieWriter, RefusesUnknownFormatsAndEmptyInput)
{
    TempDir folder;
    const std::vector<std::uint32_t> frames = solidFrames(kWidth, kHeight);
    movie::MovieWriteSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    EXPECT_EQ(movie::writeMovie("none.mkv", settings, frames.data(), 0), movie::RESULT_INVALID_PARAM);
    settings.codec = "no-such-encoder";
    EXPECT_EQ(movie::writeMovie("none.mkv", settings, frames.data(), 1), movie::RESULT_ENCODE);
    settings.codec = "ffv1";
    settings.container = "no-such-container";
    EXPECT_EQ(movie::writeMovie("none.mkv", settings, frames.data(), 1), movie::RESULT_ENCODE);
    settings.container = "matroska";
    settings.audioFrames = 100; // a track without samples
    EXPECT_EQ(movie::writeMovie("none.mkv", settings, frames.data(), 1), movie::RESULT_INVALID_PARAM);
    settings.audioFrames = 0;
    EXPECT_EQ(movie::writeMovie("no/such/folder/a.mkv", settings, frames.data(), 1), movie::RESULT_NOT_FOUND);
}

} // namespace
