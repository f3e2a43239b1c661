/*
 * Plays small generated movies through Movie and checks the movie buffer, the back buffer, the
 * sound output and the subtitles. The playback tests write solid coloured frames to a temporary
 * folder and pace them with a clock that moves only when told to, so each frame's due time is
 * exact. Two times are involved: the pace clock decides when a frame is due, while Movie::clock
 * counts the frames shown in steps of 1/30 second. Settings such as the pace clock and the sound
 * device are global and are put back at the end.
 */
#include "tests/render/RenderFixture.h"

#include "audio/SoundSystem.h"
#include "core/ResourceManager.h"
#include "platform/movie/MovieWriter.h"
#include "platform/window/Window.h"
#include "render/Frame.h"
#include "render/Movie.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/ScriptState.h"
#include "tools/resbuild/ScriptResourceWriter.h"

#include "tests/support/Fonts.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

TEST(Movie, FileNameTakesBackslashesAndTheExtension)
{
    // Slashes turn into backslashes and the extension is added, so callers pass a name without
    // one.
    EXPECT_STREQ(Movie::fileName("movies/logos/kestrane").c_str(), "movies\\logos\\kestrane.bik");
    EXPECT_STREQ(Movie::fileName("intro").c_str(), "intro.bik");
}

TEST_F(RenderTest, AMissingMovieDoesNotOpen)
{
    TempDir folder;
    const MovieSettings settings;
    EXPECT_FALSE(Movie::open(settings, "movies/none", nullptr));
    EXPECT_FALSE(Movie::isPlaying());
    EXPECT_FLOAT_EQ(Movie::width(), 1.0f) << "without a movie the sizes are 1";
    EXPECT_FLOAT_EQ(Movie::height(), 1.0f);
    Movie::update(); // nothing open: nothing happens
}

TEST_F(RenderTest, AFileThatIsNoMovieDoesNotOpen)
{
    TempDir folder;
    // The folder is made by a relative path and the file written through TempDir, so the two agree
    // only while the temporary folder is the working directory.
    std::filesystem::create_directories("movies");
    writeWholeFile(folder.file("movies/intro.bik"), "not a movie");
    // The file exists this time, so the failure comes from its content. It must leave nothing
    // playing and no buffer behind.
    EXPECT_FALSE(Movie::open(MovieSettings{}, "movies/intro", ""));
    EXPECT_FALSE(Movie::isPlaying());
    EXPECT_TRUE(gfx::getMovieBuffer()->level0.isNone()) << "no buffer was made";
}

constexpr u32 kMovieWidth = 32;
constexpr u32 kMovieHeight = 16;
constexpr s64 kFramePeriod = 40000; // microseconds at 25 frames a second
// Each frame has its own colour, so a repeated or skipped frame shows up as a wrong pixel.
const u32 kMovieColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
constexpr u32 kMovieFrames = u32(std::size(kMovieColours));

class ManualClock : public movie::Clock {
public:
    // Time stands still between a test's own steps, however long the test takes to run.
    std::int64_t microseconds() const override { return now; }
    std::int64_t now = 0;
};

// A movie of solid frames at movies/intro.bik, paced by a clock the test moves.
class MoviePlayback : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        std::filesystem::create_directories("movies");
        writeSolidMovie("movies/intro.bik", {});
        // Set before any movie is opened, so pacing starts from the test's time.
        Movie::setPaceClock(&clock);
    }
    void TearDown() override
    {
        // Closed first, so no open movie is left using the clock when it is taken away. Tests that
        // already closed their movie pass through here too, so closing twice has to be harmless.
        Movie::close();
        Movie::setPaceClock(nullptr);
        RenderTest::TearDown();
    }

    // The solid frames, with the sound given.
    void writeSolidMovie(const char* path, movie::MovieWriteSettings settings)
    {
        // The frames lie back to back in one array: four frames of 32 x 16 make 2048 pixels.
        std::vector<u32> pixels;
        for (u32 colour : kMovieColours)
            pixels.insert(pixels.end(), kMovieWidth * kMovieHeight, colour);
        settings.container = "nut";
        // Uncompressed video brings the colours back exactly, which the pixel comparisons need.
        // The container does not match the .bik extension, so opening cannot depend on the file
        // name.
        settings.codec = "rawvideo";
        settings.width = kMovieWidth;
        settings.height = kMovieHeight;
        // An ASSERT in a helper leaves only the helper. The calling test goes on and then fails
        // when it opens the movie.
        ASSERT_EQ(movie::writeMovie(path, settings, pixels.data(), kMovieFrames), movie::RESULT_OK);
    }

    u32 bufferPixel(u32 x, u32 y)
    {
        const gfx::TextureRecord* buffer = gfx::getMovieBuffer();
        const auto* pixels = reinterpret_cast<const u32*>(buffer->level0.get());
        // Rows are stepped by rowLength, as a buffer row may be longer than the picture is wide.
        return pixels[y * buffer->rowLength + x];
    }

    TempDir folder;
    ManualClock clock;
};

// Each frame reaches the movie buffer and the screen when its time comes, and every update shows
// one frame on screen; the last frame stays on show for its time, and the update after it closes
// the movie and shows nothing.
TEST_F(MoviePlayback, PlaysItsFramesAtTheirTimeAndEndsAfterTheLast)
{
    MovieSettings settings;
    settings.audioTrack = 2;
    ASSERT_TRUE(Movie::open(settings, "movies/intro", ""));
    EXPECT_FLOAT_EQ(Movie::width(), f32(kMovieWidth));
    EXPECT_FLOAT_EQ(Movie::height(), f32(kMovieHeight));
    ASSERT_EQ(gfx::getMovieBuffer()->width, kMovieWidth);
    ASSERT_EQ(gfx::getMovieBuffer()->height, kMovieHeight);
    // The frame counter is shared by everything that renders, so only the difference counts.
    const u32 framesBefore = gfx::g_frame.frameNumber;
    for (u32 frame = 0; frame < kMovieFrames; ++frame) {
        EXPECT_TRUE(Movie::update()) << "frame " << frame;
        ASSERT_TRUE(Movie::isPlaying()) << "frame " << frame;
        EXPECT_EQ(bufferPixel(0, 0), kMovieColours[frame]) << "frame " << frame;
        EXPECT_EQ(bufferPixel(kMovieWidth - 1, kMovieHeight - 1), kMovieColours[frame]);
        EXPECT_EQ(backBufferPixel(320, 240), kMovieColours[frame]) << "drawn over the screen";
        // The movie clock moves by 1/30 second per frame shown, although the frames are 1/25
        // second apart on the pace clock.
        EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * f32(frame + 1));

        // One microsecond before the next frame is due, so this update has to repeat the current
        // frame and leave the movie clock alone. The last microsecond then makes the next frame
        // due.
        clock.now += kFramePeriod - 1;
        EXPECT_TRUE(Movie::update()) << "the frame on show is shown again";
        EXPECT_TRUE(Movie::isPlaying());
        EXPECT_EQ(backBufferPixel(320, 240), kMovieColours[frame]) << "frame " << frame + 1 << " early";
        EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * f32(frame + 1)) << "frame " << frame + 1 << " early";
        clock.now += 1;
    }
    // Two updates for each of the four frames, so 8 in all.
    EXPECT_EQ(gfx::g_frame.frameNumber - framesBefore, 2 * kMovieFrames) << "one frame an update";
    // Checked before the next update: the clock has passed the end of the last frame, so playing
    // is already over, while the update below does the closing.
    EXPECT_FALSE(Movie::isPlaying()) << "the last frame's time is over";
    EXPECT_FALSE(Movie::update()) << "nothing more is shown";
    EXPECT_EQ(gfx::g_frame.frameNumber - framesBefore, 2 * kMovieFrames);
    EXPECT_FLOAT_EQ(Movie::width(), 1.0f) << "closed";
    EXPECT_TRUE(gfx::getMovieBuffer()->level0.isNone()) << "its buffer is gone";
    EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * f32(kMovieFrames));
}

TEST_F(MoviePlayback, AWindowCloseRequestClosesTheMovieOnTheSameUpdate)
{
    ASSERT_TRUE(Movie::open(MovieSettings{}, "movies/intro", nullptr));
    Movie::update();
    ASSERT_TRUE(Movie::isPlaying());
    win::postMessage(gfx::g_windowHandle, win::WM_CLOSE, 0, 0);
    // Makes the second frame due, so the same update both shows it and reacts to the close
    // request.
    clock.now += kFramePeriod;
    Movie::update();
    EXPECT_FALSE(Movie::isPlaying());
    EXPECT_FLOAT_EQ(Movie::width(), 1.0f);
    EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * 2) << "the frame that was due was still shown";
    win::Message message;
    // The movie only looked at the message, so whoever handles the window can still act on it. The
    // last argument removes it here, which keeps it from reaching a later test.
    EXPECT_TRUE(win::peekMessage(&message, nullptr, win::WM_CLOSE, win::WM_CLOSE, true)) << "left waiting";
}

// The sound plays on the sound system's output; a shutdown of the sound system during the movie
// leaves it playing silent.
TEST_F(MoviePlayback, PlaysItsSoundAndOutlivesTheSoundSystem)
{
    std::vector<s16> samples;
    for (int i = 0; i < sound::kLoopbackRate / 5; ++i) {
        // A 440 Hz tone for a fifth of a second, written to both channels. Its peak of 16000 /
        // 32768 is about 0.49.
        const s16 value = s16(std::lround(16000.0 * std::sin(2.0 * M_PI * 440.0 * i / sound::kLoopbackRate)));
        samples.insert(samples.end(), {value, value});
    }
    movie::MovieWriteSettings settings;
    settings.audioSamples = samples.data();
    settings.audioFrames = u32(samples.size() / 2);
    writeSolidMovie("movies/tone.bik", settings);
    // The loopback device has to be chosen before init, and the sound system must be running
    // before the movie is opened for its sound to have an output.
    SoundSystem::setDeviceKind(sound::DEVICE_LOOPBACK);
    SoundSystem::init();
    ASSERT_NE(SoundSystem::system(), nullptr);

    ASSERT_TRUE(Movie::open(MovieSettings{}, "movies/tone", nullptr));
    // A hundredth of a second, the same step as the clock's 10000 microseconds, so sound and
    // picture advance together.
    constexpr int kSlice = sound::kLoopbackRate / 100;
    std::vector<f32> mix(kSlice * 2);
    f32 loudest = 0.0f;
    for (int i = 0; i < 6; ++i) { // frames 0 and 1
        clock.now += 10000;
        Movie::update();
        SoundSystem::update();
        SoundSystem::renderSamples(mix.data(), kSlice);
        for (f32 sample : mix)
            loudest = std::max(loudest, std::fabs(sample));
    }
    // The limit lies well below the peak, which leaves room for resampling and buffering but still
    // rules out silence.
    EXPECT_GT(loudest, 0.3f) << "the tone peaks near 0.49";

    SoundSystem::shutdown();
    ASSERT_TRUE(Movie::isPlaying());
    // The clock goes from 60000 to 100000, past the time of frame 2 but short of frame 3, so
    // exactly one more frame counts.
    clock.now += kFramePeriod;
    Movie::update(); // frame 2
    EXPECT_TRUE(Movie::isPlaying());
    EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * 3);
    Movie::close(); // touches nothing of the released output
    SoundSystem::setDeviceKind(sound::DEVICE_DEFAULT);
}

// A caption name loads the movie's subtitles, drawn over each presented frame at the movie's clock;
// a caption name without its script plays the movie without them.
TEST_F(MoviePlayback, ACaptionNameDrawsItsSubtitlesOverTheFrames)
{
    // The script state, the units and the loaded resources have to be ready before the movie is
    // opened with a caption name.
    createScriptState();
    computeUIUnits(640.0f, 480.0f);
    resbuild::FontDescription font = blockFont();
    font.lineHeight = 20;
    resbuild::ResourceFileWriter writer;
    // The last part of the resource name is also the key in dialogueLines, and the two must match
    // for the lines to be found.
    writer.add("loc/eng/dialog/sec_movie_intro", makeResourceTag("lua!"),
               resbuild::writeScriptResource("dialogueLines = {sec_movie_intro = {"
                                             "{text = 'I', start = '0:0:0', stop = '0:0:1'}}}"));
    writer.add(kDefaultFontName, makeResourceTag("font"), resbuild::writeFont(font));
    writeResourceFile("captions.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 16, 8);
    group->load("captions.res", false, true);

    // No such script is loaded, yet opening still succeeds. The pixel checked next is the one the
    // subtitle covers later, so the frame's colour there shows that nothing was drawn.
    ASSERT_TRUE(Movie::open(MovieSettings{}, "movies/intro", "loc/eng/dialog/sec_movie_none"));
    EXPECT_TRUE(Movie::update());
    EXPECT_EQ(backBufferPixel(316, 428), kMovieColours[0]) << "no subtitles";
    Movie::close();

    ASSERT_TRUE(Movie::open(MovieSettings{}, "movies/intro", "loc/eng/dialog/sec_movie_intro"));
    EXPECT_TRUE(Movie::update()); // the clock at 1/30 s: the subtitle is on
    // The white copy of the one line, low and centred: its pen at (-6, -189) from the centre.
    EXPECT_EQ(backBufferPixel(316, 428), 0xFFFFFFFF);
    // The centre keeps the frame's colour, so the subtitle covers only its own place.
    EXPECT_EQ(backBufferPixel(320, 240), kMovieColours[0]);
    Movie::close();
    // The movie is closed before its script and font are unloaded, and the script state goes last.
    group->unloadAll();
    destroyResourceGroup(group);
    closeScriptState();
}

} // namespace
