#include "tests/render/RenderFixture.h"

#include "render/Frame.h"
#include "render/Movie.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// The decoder stand-in delivers no frames: a movie that exists opens with its buffer and ends at
// its first update.
TEST_F(RenderTest, AMovieWithoutFramesEndsAtItsFirstUpdate)
{
    TempDir folder;
    std::filesystem::create_directories("movies");
    writeWholeFile(folder.file("movies/intro.bik"), "not decoded");
    MovieSettings settings;
    settings.audioTrack = 2;
    ASSERT_TRUE(Movie::open(settings, "movies/intro", ""));
    EXPECT_GT(Movie::width(), 1.0f);
    EXPECT_FALSE(Movie::isPlaying()) << "no frames left";
    ASSERT_NE(gfx::getMovieBuffer(), nullptr);
    EXPECT_EQ(gfx::getMovieBuffer()->width, u16(Movie::width()));
    Movie::update();
    EXPECT_FLOAT_EQ(Movie::width(), 1.0f) << "closed after its last frame";
    EXPECT_FLOAT_EQ(Movie::clock(), 0.0f) << "no frame was shown";
}

} // namespace
