#include "tests/render/RenderFixture.h"

#include "platform/movie/MovieWriter.h"
#include "platform/window/Window.h"
#include "render/Frame.h"
#include "render/Movie.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

TEST(Movie, FileNameTakesBackslashesAndTheExtension)
{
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
    std::filesystem::create_directories("movies");
    writeWholeFile(folder.file("movies/intro.bik"), "not a movie");
    EXPECT_FALSE(Movie::open(MovieSettings{}, "movies/intro", ""));
    EXPECT_FALSE(Movie::isPlaying());
    EXPECT_TRUE(gfx::getMovieBuffer()->level0.isNone()) << "no buffer was made";
}

constexpr u32 kMovieWidth = 32;
constexpr u32 kMovieHeight = 16;
constexpr s64 kFramePeriod = 40000; // microseconds at 25 frames a second
const u32 kMovieColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
constexpr u32 kMovieFrames = u32(std::size(kMovieColours));

class ManualClock : public movie::Clock {
public:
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
        std::vector<u32> pixels;
        for (u32 colour : kMovieColours)
            pixels.insert(pixels.end(), kMovieWidth * kMovieHeight, colour);
        movie::MovieWriteSettings settings;
        settings.container = "nut";
        settings.codec = "rawvideo";
        settings.width = kMovieWidth;
        settings.height = kMovieHeight;
        ASSERT_EQ(movie::writeMovie("movies/intro.bik", settings, pixels.data(), kMovieFrames),
                  movie::RESULT_OK);
        Movie::setPaceClock(&clock);
    }
    void TearDown() override
    {
        Movie::close();
        Movie::setPaceClock(nullptr);
        RenderTest::TearDown();
    }

    u32 bufferPixel(u32 x, u32 y)
    {
        const gfx::TextureRecord* buffer = gfx::getMovieBuffer();
        const auto* pixels = reinterpret_cast<const u32*>(buffer->level0.get());
        return pixels[y * buffer->rowLength + x];
    }

    TempDir folder;
    ManualClock clock;
};

// Each frame reaches the movie buffer and the screen when its time comes; the update that shows
// the last frame also closes the movie.
TEST_F(MoviePlayback, PlaysItsFramesAtTheirTimeAndEndsAtTheLast)
{
    MovieSettings settings;
    settings.audioTrack = 2;
    ASSERT_TRUE(Movie::open(settings, "movies/intro", ""));
    EXPECT_FLOAT_EQ(Movie::width(), f32(kMovieWidth));
    EXPECT_FLOAT_EQ(Movie::height(), f32(kMovieHeight));
    ASSERT_EQ(gfx::getMovieBuffer()->width, kMovieWidth);
    ASSERT_EQ(gfx::getMovieBuffer()->height, kMovieHeight);
    for (u32 frame = 0; frame + 1 < kMovieFrames; ++frame) {
        Movie::update();
        ASSERT_TRUE(Movie::isPlaying()) << "frame " << frame;
        EXPECT_EQ(bufferPixel(0, 0), kMovieColours[frame]) << "frame " << frame;
        EXPECT_EQ(bufferPixel(kMovieWidth - 1, kMovieHeight - 1), kMovieColours[frame]);
        EXPECT_EQ(backBufferPixel(320, 240), kMovieColours[frame]) << "drawn over the screen";
        EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * f32(frame + 1));

        clock.now += kFramePeriod - 1;
        Movie::update(); // not yet due: nothing is shown
        EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * f32(frame + 1)) << "frame " << frame + 1 << " early";
        clock.now += 1;
    }
    Movie::update();
    EXPECT_EQ(backBufferPixel(320, 240), kMovieColours[kMovieFrames - 1]);
    EXPECT_FALSE(Movie::isPlaying());
    EXPECT_FLOAT_EQ(Movie::width(), 1.0f) << "closed by the update that showed the last frame";
    EXPECT_TRUE(gfx::getMovieBuffer()->level0.isNone()) << "its buffer is gone";
    EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * f32(kMovieFrames));
}

TEST_F(MoviePlayback, AWindowCloseRequestClosesTheMovieOnTheSameUpdate)
{
    ASSERT_TRUE(Movie::open(MovieSettings{}, "movies/intro", nullptr));
    Movie::update();
    ASSERT_TRUE(Movie::isPlaying());
    win::postMessage(gfx::g_windowHandle, win::WM_CLOSE, 0, 0);
    clock.now += kFramePeriod;
    Movie::update();
    EXPECT_FALSE(Movie::isPlaying());
    EXPECT_FLOAT_EQ(Movie::width(), 1.0f);
    EXPECT_FLOAT_EQ(Movie::clock(), 0.0333333f * 2) << "the frame that was due was still shown";
    win::Message message;
    EXPECT_TRUE(win::peekMessage(&message, nullptr, win::WM_CLOSE, win::WM_CLOSE, true)) << "left waiting";
}

} // namespace
