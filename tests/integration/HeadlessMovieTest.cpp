// The program itself playing the intro's first logo movie headless: each pass of the frame loop
// is one frame, the movie's own too, so a movie of N seconds at 25 pictures a second holds the
// intro for N x 60 frames and shows its pictures at their own pace in between.
#include "platform/movie/MovieWriter.h"

#include "tests/support/Program.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tga.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 16;
constexpr int kStepsPerSecond = 60;
constexpr int kNoPicture = -1;

// The intro's first logo movie: pictures of one colour each, picture i of red i and full green,
// so that a capture tells which picture was on show (the intro's own screen is black).
void writeLogoMovie(std::uint32_t pictures, std::uint32_t perSecond)
{
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < pictures; ++i)
        pixels.insert(pixels.end(), kWidth * kHeight, 0xFF00FF00u | i << 16);
    movie::MovieWriteSettings settings;
    settings.container = "nut";
    settings.codec = "rawvideo";
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = perSecond;
    std::filesystem::create_directories("movies/logos");
    ASSERT_EQ(movie::writeMovie("movies/logos/brindle_logo.bik", settings, pixels.data(), pictures),
              movie::RESULT_OK);
}

// Runs the program headless for the frames and answers the picture on show in the last one (frames
// count from 1).
int pictureAtFrame(int frames)
{
    std::filesystem::remove("frame.tga");
    const int exitCode =
        runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", std::to_string(frames), "-capture", "frame.tga"});
    EXPECT_EQ(exitCode, 0) << readWholeFile("stdout.txt");
    const TgaImage frame = readTga("frame.tga");
    if (frame.pixels.empty()) {
        ADD_FAILURE() << "no capture after " << frames << " frames\n" << readWholeFile("stdout.txt");
        return kNoPicture;
    }
    const u32 middle = frame.at(frame.width / 2, frame.height / 2);
    return green(middle) == 255 ? red(middle) : kNoPicture;
}

// The frame the first logo movie starts in: a movie of a picture a step shows picture n in the
// frame n frames after it.
int firstMovieFrame()
{
    writeLogoMovie(4 * kStepsPerSecond, kStepsPerSecond);
    constexpr int kLateFrame = 420; // the legal screen holds for five seconds
    const int picture = pictureAtFrame(kLateFrame);
    EXPECT_GT(picture, 0) << "the movie plays at frame " << kLateFrame;
    return kLateFrame - picture;
}

TEST(HeadlessMovie, AMovieOfNSecondsLastsNTimes60FramesAtItsOwnPace)
{
    TempDir dir;
    const int start = firstMovieFrame();
    for (std::uint32_t seconds : {2u, 5u}) {
        SCOPED_TRACE(std::to_string(seconds) + " seconds");
        const std::uint32_t pictures = seconds * 25;
        writeLogoMovie(pictures, 25);
        const int length = int(seconds) * kStepsPerSecond;
        EXPECT_EQ(pictureAtFrame(start), 0) << "the first picture";
        // A second of frames is 25 pictures on.
        EXPECT_EQ(pictureAtFrame(start + kStepsPerSecond), 25);
        EXPECT_EQ(pictureAtFrame(start + length - 1), int(pictures) - 1) << "the last picture in the last frame";
        EXPECT_EQ(pictureAtFrame(start + length), kNoPicture) << "the intro's screen after it";
    }
}

} // namespace
