/*
 * Draws small known pictures through the render fixture and checks the bytes that come out, either
 * as a TGA file or as texels in memory. The capture tests save under a relative name and read the
 * file back through their TempDir, so they count on that folder being the working directory. The
 * later tests follow texture records through creation, locking, presenting and release. Frame
 * number, frame limit and quit flag are globals shared by the whole process, so a test that
 * changes the limit or the flag puts them back.
 */
#include "tests/render/RenderFixture.h"

#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace gfx;

// Pixels start after the 18 header bytes and are packed four bytes each with no row padding, so
// pixel (19, 9) of a 640 wide file lies at 18 + (9 * 640 + 19) * 4 = 23134. That offset is not a
// multiple of four, hence the memcpy instead of a cast. Nothing checks the range: callers assert
// the file size first.
u32 tgaPixel(const std::string& file, int width, int x, int row)
{
    u32 value = 0;
    std::memcpy(&value, file.data() + 18 + (std::size_t(row) * width + x) * 4, 4);
    return value;
}

TEST_F(RenderTest, CaptureWritesTheFramesPixelsTopRowFirst)
{
    TempDir folder;
    beginFrame();
    setViewport(0, 0, 640, 480);
    const f32 blue[4] = {0, 0, 1, 1};
    gfx::clear(blue, 1);
    drawColouredQuad(0, 470, 20, 10, 0xFFFF0000); // the top-left corner, y up
    // Saved while the frame is still open, so the picture is what has been drawn so far. The
    // number is padded to five digits in the file name.
    saveNumberedCapture(7);
    endFrame();
    const std::string file = readWholeFile(folder.file("frame00007.tga"));
    // 640 * 480 * 4 = 1228800. It is an ASSERT because the reads below would run past a shorter
    // file.
    ASSERT_EQ(file.size(), 18u + 1228800u);
    const u8 header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 0x20, 0x28};
    EXPECT_EQ(std::memcmp(file.data(), header, sizeof header), 0);
    EXPECT_EQ(tgaPixel(file, 640, 0, 0), 0xFFFF0000u); // the first row is the top row
    // The quad covers columns 0 to 19 and rows 0 to 9, so this is its far corner; the next two
    // checks step one pixel out of it, to the right and below.
    EXPECT_EQ(tgaPixel(file, 640, 19, 9), 0xFFFF0000u);
    EXPECT_EQ(tgaPixel(file, 640, 20, 0), 0xFF0000FFu);
    EXPECT_EQ(tgaPixel(file, 640, 0, 10), 0xFF0000FFu);
    EXPECT_EQ(tgaPixel(file, 640, 639, 479), 0xFF0000FFu);
}

TEST_F(RenderTest, CaptureOutsideAFrameTakesTheLastPresentedOneAtTheViewportSize)
{
    TempDir folder;
    beginFrame();
    const f32 green[4] = {0, 1, 0, 1};
    gfx::clear(green, 1);
    endFrame();
    // Set after the frame has ended, so that the file size can come from the viewport and not from
    // the 640 by 480 frame.
    setViewport(0, 0, 8, 4);
    saveScreenshotTGA("small.tga");
    const std::string file = readWholeFile(folder.file("small.tga"));
    ASSERT_EQ(file.size(), 18u + 8 * 4 * 4);
    // The last pixel of the file: 18 + (3 * 8 + 7) * 4 = 142, and its four bytes end at the file
    // size of 146.
    EXPECT_EQ(tgaPixel(file, 8, 7, 3), 0xFF00FF00u);
    saveScreenshotTGA("/no/such/folder/x.tga"); // cannot be opened: nothing happens
}

// "-frames 3 -capture FILE": the third frame is written before it is shown, once, and the quit
// follows; a file that cannot be written is reported, not taken for a capture.
TEST_F(RenderTest, TheFrameThatReachesTheFrameLimitIsCaptured)
{
    TempDir folder;
    // The frame number runs on from earlier frames and the limit is compared with it, so the limit
    // has to be given relative to it.
    const u32 firstFrame = g_frame.frameNumber;
    setFrameLimit(firstFrame + 3);
    setExitCapture("last.tga");
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        beginFrame();
        setViewport(0, 0, 640, 480);
        // Blue for the first two frames and green for the third, so a capture of the wrong frame
        // would show in its colour.
        const f32 colour[4] = {0, i == 2 ? 1.0f : 0.0f, i == 2 ? 0.0f : 1.0f, 1};
        gfx::clear(colour, 1);
        // Checked in the third pass too, which places the writing inside the last endFrame.
        EXPECT_FALSE(std::filesystem::exists("last.tga")) << "not before the last frame";
        endFrame();
    }
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Frame capture written to " + std::filesystem::absolute("last.tga").string()),
              std::string::npos)
        << said;
    EXPECT_TRUE(g_quitFlag);
    const std::string file = readWholeFile(folder.file("last.tga"));
    ASSERT_EQ(file.size(), 18u + 1228800u);
    EXPECT_EQ(tgaPixel(file, 640, 300, 200), 0xFF00FF00u) << "the last frame's green";

    // With the file gone, a second capture by the next frame, which is already past the limit,
    // would make it appear again.
    std::filesystem::remove("last.tga");
    beginFrame();
    endFrame();
    EXPECT_FALSE(std::filesystem::exists("last.tga")) << "one capture only";

    setFrameLimit(g_frame.frameNumber + 1);
    setExitCapture("/no/such/folder/x.tga");
    testing::internal::CaptureStdout();
    beginFrame();
    endFrame();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("could not be written to /no/such/folder/x.tga"),
              std::string::npos);
    // Undoes the global limit, capture name and quit flag, which would otherwise reach the tests
    // that run after this one.
    setFrameLimit(0);
    setExitCapture(nullptr);
    g_quitFlag = false;
}

TEST_F(RenderTest, TheMovieBufferIsZeroFilledMemoryAtTheMoviesSize)
{
    EXPECT_EQ(createMovieBuffer(512, 256).created, 1);
    TextureRecord* movie = getMovieBuffer();
    EXPECT_EQ(movie->width, 512);
    EXPECT_EQ(movie->height, 256);
    EXPECT_EQ(movie->rowLength, 512u);
    ASSERT_FALSE(movie->level0.isNone());
    const u8* pixels = movie->level0.get();
    // 512 * 256 * 4 = 524288 bytes. A row takes 2048 of them, so the step of 4096 looks at the
    // first byte of every second row.
    for (u32 i = 0; i < 524288; i += 4096)
        ASSERT_EQ(pixels[i], 0);
    destroyMovieBuffer();
    // The record outlives its memory: the pointer taken before is still good, and its level is now
    // none.
    EXPECT_TRUE(movie->level0.isNone());
}

TEST_F(RenderTest, APresentedMovieFrameCoversTheWholeTarget)
{
    createMovieBuffer(2, 2);
    TextureRecord* movie = getMovieBuffer();
    u32* pixels = reinterpret_cast<u32*>(movie->level0.get());
    pixels[0] = pixels[1] = 0xFFFF0000; // top row red
    pixels[2] = pixels[3] = 0xFF0000FF; // bottom row blue
    beginFrame();
    presentMovieBuffer();
    EXPECT_EQ(targetPixel(100, 10), 0xFFFF0000u);
    EXPECT_EQ(targetPixel(500, 470), 0xFF0000FFu);
    EXPECT_EQ(movie->width, 2); // put back after the draw
    endFrame();
    EXPECT_TRUE(movie->hasSet());
    destroyMovieBuffer();
    EXPECT_FALSE(movie->hasSet());
    EXPECT_FALSE(g_frameRenderTarget->hasSet()); // made again at the next frame
    beginFrame();
    EXPECT_TRUE(g_frameRenderTarget->hasSet());
    endFrame();
}

TEST_F(RenderTest, DestroyingWithoutAMovieBufferOnlyReleasesTargets)
{
    beginFrame();
    endFrame();
    destroyMovieBuffer();
    EXPECT_FALSE(g_frameRenderTarget->hasSet());
    EXPECT_TRUE(getMovieBuffer()->level0.isNone());
}

TEST_F(RenderTest, AColourBufferLockGivesTheTexelsOfANewTexture)
{
    TextureRecord* record = createRenderTarget(4, 2);
    void* pixels = nullptr;
    s32 pitch = 0;
    lockColorBuffer(record, &pixels, &pitch);
    // Four texels of four bytes with no padding, so index 5 below is column 1 of row 1.
    EXPECT_EQ(pitch, 16);
    static_cast<u32*>(pixels)[5] = 0xFF123456;
    unlockColorBuffer(record);
    EXPECT_EQ(std::count(liveTextures().begin(), liveTextures().end(), record), 0); // not listed
    lockColorBuffer(record, &pixels, &pitch);                                       // the same texture again
    EXPECT_EQ(static_cast<u32*>(pixels)[5], 0xFF123456u);
    unlockColorBuffer(record);
    // Has to come before the next line, since it reaches the texture through the record.
    releaseTextureSet(*record);
    destroyRenderTarget(record);
}

TEST(FrameCaptureDeathTest, OnlyArgbRecordsCanBeLocked)
{
    // The statement runs in a child process, which starts its own renderer because this test has
    // no fixture. It must end with exit code 3 and print the message, which is matched as a
    // regular expression.
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            startRenderer(DisplaySettings());
            TextureRecord* record = createRenderTarget(4, 4);
            record->kind = kTexelDxt1;
            void* pixels;
            s32 pitch;
            lockColorBuffer(record, &pixels, &pitch);
        },
        testing::ExitedWithCode(3), "gfx::lockColorBuffer: Only ARGB8888 surfaces supported.");
}

TEST(FrameCaptureDeathTest, ALockedRenderTargetTextureIsFatal)
{
    // The push gives the record its texture before the first lock. Locking a new record works, as
    // the texel test above shows, so the order of push and lock is what makes this one fatal.
    EXPECT_EXIT(
        {
            gpu::resetHeadlessAdapter();
            startRenderer(DisplaySettings());
            TextureRecord* record = createRenderTarget(4, 4);
            beginFrame();
            pushRenderTarget(record); // a render target of the default pool: not lockable
            popRenderTarget();
            void* pixels;
            s32 pitch;
            lockColorBuffer(record, &pixels, &pitch);
        },
        testing::ExitedWithCode(3), "gfx::lockColorBuffer: Texture::lockRect failed.");
}

} // namespace
