/*
 * Checks the per-frame state held in g_frame: projection and clip planes, camera, viewport, draw
 * filter, options and the frame count that leads to quitting. The projection, camera and viewport
 * tests need no renderer and just call a setter and read the state back, while the others run real
 * frames on the fixture. A projection setter changes the view planes at once, but the world planes
 * follow at the next setCamera, so the order of those calls matters throughout. State and options
 * outlive a test, so tests set what they depend on.
 */
#include "tests/render/RenderFixture.h"

#include "core/DebugOption.h"
#include "platform/gfx/Gpu.h"
#include "platform/window/Window.h"
#include "render/Frame.h"
#include "render/RenderOptions.h"

#include <cmath>
#include <cstring>

namespace {

using namespace gfx;

TEST(FrameProjection, PerspectiveKeepsTheAspectInsideBothAngles)
{
    // Half of 90 degrees gives tan 45 = 1 both ways. Aspect 2 allows a height of 1 / 2 = 0.5, and
    // the matrix holds the reciprocals, 1 and 2.
    setPerspective(90, 90, 2, 1, 100); // tx 1, ty narrowed to 0.5
    EXPECT_NEAR(g_frame.projection.m[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(g_frame.projection.m[1][1], 2.0f, 1e-6);
    // Here the width is the tighter side: tan 30 = 0.577 at aspect 1 pulls the height down from 1
    // to 0.577, which gives 1.732.
    setPerspective(60, 90, 1, 1, 100); // the vertical extent narrows to tan(30 degrees)
    EXPECT_NEAR(g_frame.projection.m[1][1], 1.0f / std::tan(3.14159265f / 6), 1e-5);
}

TEST(FrameProjection, FrustumPlanesAreNormalisedAndTheWorldFollowsOnlyAtTheNextCamera)
{
    setCamera(kQuatIdentity, {0, 0, 0});
    setOrtho(-1, 1, -1, 1, 1, -1);
    // This second call carries the ortho planes into the world planes, so that the copy taken next
    // has a known origin.
    setCamera(kQuatIdentity, {0, 0, 0});
    const PlaneSet before = *getWorldPlanes();
    setFrustum(-1, 1, -1, 1, 1, 100);
    const PlaneSet& view = *getViewPlanes();
    ASSERT_EQ(view.count, 6);
    // The side planes lean 45 degrees, because the frustum reaches 1 sideways at distance 1. The
    // normal (1, 0, -1) therefore has length sqrt 2 before it is scaled.
    const f32 r = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(view.planes[2][0], r, 1e-6);
    EXPECT_NEAR(view.planes[2][2], -r, 1e-6);
    // The far plane reads z + 100 >= 0, as the camera looks down negative z.
    EXPECT_EQ(view.planes[1][2], 1.0f);
    EXPECT_EQ(view.planes[1][3], 100.0f);
    EXPECT_EQ(view.planes[0][3], 0.0f); // through the eye
    EXPECT_EQ(getWorldPlanes()->planes[0][3], before.planes[0][3]);
    setCamera(kQuatIdentity, {0, 0, 0});
    EXPECT_EQ(getWorldPlanes()->planes[1][3], 100.0f);
}

TEST(FrameProjection, ARepeatedFrustumIsWhatBuildingItAfreshGives)
{
    struct Frustum {
        f32 left, right, bottom, top, nearZ, farZ;
    };
    const Frustum a = {-0.5f, 0.5f, -0.4f, 0.4f, 0.1f, 500.0f};
    const Frustum b = {-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 100.0f};
    // A float comparison takes -0 and 0 as equal although their bytes differ, so a setter that
    // skips repeated work by comparing values could hand back the planes of the other frustum.
    const Frustum minusZero = {-0.0f, 1.0f, -0.5f, 0.5f, 0.5f, 50.0f}; // a plane's z turns -0
    const Frustum plusZero = {0.0f, 1.0f, -0.5f, 0.5f, 0.5f, 50.0f};
    struct Built {
        Matrix44 projection;
        PlaneSet planes;
    };
    // Returns copies, because the next setFrustum overwrites the matrix and planes in g_frame.
    const auto build = [](const Frustum& f) {
        setFrustum(f.left, f.right, f.bottom, f.top, f.nearZ, f.farZ);
        return Built{g_frame.projection, g_frame.viewPlanes};
    };
    // Compares bytes, not values, so that a difference in the sign of a zero counts too.
    const auto expectSame = [](const Built& got, const Built& want, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(std::memcmp(&got.projection, &want.projection, sizeof(Matrix44)), 0);
        ASSERT_EQ(got.planes.count, 6);
        EXPECT_EQ(std::memcmp(got.planes.planes, want.planes.planes, sizeof(f32) * 4 * 6), 0);
    };
    const Built freshA = build(a);
    build(b);
    expectSame(build(a), freshA, "after another");
    setOrtho(-1, 1, -1, 1, 1, -1); // the planes overwritten in between
    expectSame(build(a), freshA, "after an ortho");
    const Built freshMinusZero = build(minusZero);
    // Proves that the two frusta really give different bytes, without which the last check would
    // mean nothing. It also leaves the positive zero as the one built last.
    ASSERT_NE(std::memcmp(freshMinusZero.planes.planes, build(plusZero).planes.planes, sizeof(f32) * 4 * 6),
              0);
    expectSame(build(minusZero), freshMinusZero, "a negative zero after a positive one");
}

TEST(FrameProjection, OrthoPlanesSpanFarToNear)
{
    setOrtho(-320, 320, -240, 240, 10000, -10000);
    const PlaneSet& view = *getViewPlanes();
    // Read as -z + 10000 >= 0 and z + 10000 >= 0, which keeps z between -10000 and 10000.
    const f32 nearPlane[4] = {0, 0, -1, 10000}, farPlane[4] = {0, 0, 1, 10000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view.planes[0][i], nearPlane[i]);
        EXPECT_EQ(view.planes[1][i], farPlane[i]);
    }
    EXPECT_EQ(view.planes[3][3], 320.0f);
}

// A point on a plane counts as inside, and a set without planes holds every point.
bool inside(const PlaneSet& set, const Vec3& p)
{
    for (int i = 0; i < set.count; ++i)
        if (set.planes[i][0] * p.x + set.planes[i][1] * p.y + set.planes[i][2] * p.z + set.planes[i][3] < 0)
            return false;
    return true;
}

TEST(FrameProjection, WorldPlanesHoldAPointExactlyWhenItsViewPointIsInside)
{
    // Lopsided on purpose of the check: with equal sides, exchanged left and right planes would go
    // unnoticed. It comes before setCamera, which builds the world planes from it.
    setFrustum(-0.5f, 0.7f, -0.4f, 0.6f, 1, 50);
    const f32 half = 0.6f;
    const Quat turn = {0, std::sin(half), 0, std::cos(half)};
    setCamera(turn, {3, -2, 5});
    // A fixed seed gives the same points at every run. The multiplication wraps, which is defined
    // for unsigned, and the results run from -100.00 to 99.99.
    unsigned seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return f32((seed >> 8) % 20000) / 100.0f - 100.0f;
    };
    int insideCount = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 world = {next(), next(), next()};
        Vec3 view;
        transformPoint3(view, g_frame.view, world);
        const bool inView = inside(*getViewPlanes(), view);
        ASSERT_EQ(inside(*getWorldPlanes(), world), inView) << i;
        insideCount += inView;
    }
    // If all points fell outside, the comparison above would pass without testing much.
    EXPECT_GT(insideCount, 0);
}

TEST(FrameCamera, TheViewIsTheInverseOfTheCamera)
{
    const Quat turn = {0, 0, std::sin(0.3f), std::cos(0.3f)};
    setCamera(turn, {4, 5, 6});
    Vec3 eye;
    transformPoint3(eye, g_frame.view, {4, 5, 6});
    EXPECT_NEAR(eye.x, 0, 1e-5);
    EXPECT_NEAR(eye.y, 0, 1e-5);
    EXPECT_NEAR(eye.z, 0, 1e-5);
    setCameraPosition({1, 1, 1});
    EXPECT_TRUE(g_frame.cameraMoved);
    Vec3 stillEye;
    transformPoint3(stillEye, g_frame.view, {4, 5, 6});
    EXPECT_NEAR(stillEye.x, 0, 1e-5); // the position alone leaves the view alone
}

TEST(FrameViewport, ReadsBackTruncatedTowardZero)
{
    // -2.7 must give -2, where rounding down would give -3, and 50.99 must give 50, where rounding
    // to nearest would give 51.
    const f32 rect[4] = {1.9f, -2.7f, 100.5f, 50.99f};
    setViewportRect(rect);
    s32 x, y, w, h;
    getViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
}

struct FilterCase {
    bool filter;
    s32 debug;
    s32 renderOnly;
    // Out of the five identical draws the test makes.
    u32 drawsPerformed;
};

class DrawFilter : public RenderTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(DrawFilter, LetsThroughTheNumberedDrawOnly)
{
    g_frame.drawFilter = GetParam().filter;
    g_optionDebug->value = GetParam().debug;
    g_optionRenderOnly->value = GetParam().renderOnly;
    beginFrame();
    BatchVertex vertices[3] = {};
    const u16 indices[3] = {0, 1, 2};
    // The device's count runs on, so the test takes the difference.
    const u32 before = g_gpuDevice->stats().draws;
    for (int i = 0; i < 5; ++i)
        drawPrimitive(3, indices, 3, vertices, 0, 4, false);
    EXPECT_EQ(g_gpuDevice->stats().draws - before, GetParam().drawsPerformed);
    EXPECT_EQ(g_frame.counters[0], 3 * GetParam().drawsPerformed);
    endFrame();
    g_frame.drawFilter = false;
    registerRendererOptions();
}

// Number 3 lets one of five draws through and number 9 lets none, as there are fewer draws than
// that. With the filter or the debug option off, all five pass.
INSTANTIATE_TEST_SUITE_P(Switches, DrawFilter,
                         testing::Values(FilterCase{false, 1, 3, 5}, FilterCase{true, 1, 3, 1},
                                         FilterCase{true, 0, 3, 5}, FilterCase{true, 1, 9, 0}));

int g_resetCalls = 0, g_renderOnlyCalls = 0;
void countReset(s32 value)
{
    EXPECT_EQ(value, 0);
    ++g_resetCalls;
}
void countRenderOnly(s32 value)
{
    EXPECT_EQ(value, 0);
    ++g_renderOnlyCalls;
}

TEST_F(RenderTest, TheResetOptionClearsItselfAndTheDrawNumberAtTheNextFrame)
{
    g_optionDebugReset->onChange = countReset;
    g_optionRenderOnly->onChange = countRenderOnly;
    // Writing the value directly does not run the callback; beginFrame does, as the counts of one
    // show.
    g_optionDebugReset->value = 1;
    g_optionRenderOnly->value = 42;
    beginFrame();
    EXPECT_EQ(g_optionDebugReset->value, 0);
    EXPECT_EQ(g_optionRenderOnly->value, 0);
    EXPECT_EQ(g_resetCalls, 1);
    EXPECT_EQ(g_renderOnlyCalls, 1);
    endFrame();
    beginFrame(); // nothing more once it is 0
    EXPECT_EQ(g_resetCalls, 1);
    endFrame();
    g_optionDebugReset->onChange = nullptr;
    g_optionRenderOnly->onChange = nullptr;
}

TEST_F(RenderTest, AWaitingCloseMeansQuitAndStaysWaiting)
{
    EXPECT_FALSE(quitRequested());
    win::postMessage(g_windowHandle, win::WM_CLOSE, 0, 0);
    EXPECT_TRUE(quitRequested());
    // Asked twice because the first call must look at the message without removing it.
    EXPECT_TRUE(quitRequested());
    win::Message message;
    // The last argument takes the message off the queue, after which no quit is seen.
    EXPECT_TRUE(win::peekMessage(&message, nullptr, win::WM_CLOSE, win::WM_CLOSE, true));
    EXPECT_FALSE(quitRequested());
}

TEST_F(RenderTest, AFrameLimitAsksToQuitAfterThatManyFrames)
{
    const u32 start = g_frame.frameNumber;
    setFrameLimit(start + 3);
    for (int i = 0; i < 2; ++i) {
        beginFrame();
        endFrame();
    }
    EXPECT_FALSE(quitRequested());
    const f32 grey[4] = {0.5f, 0.5f, 0.5f, 1};
    clearScreen(grey); // a whole frame by itself
    EXPECT_EQ(g_frame.frameNumber, start + 3);
    EXPECT_TRUE(quitRequested());
    EXPECT_FALSE(g_frame.inFrame);
    // 0.5 * 255 = 127.5, which is stored as 128, or 0x80.
    EXPECT_EQ(backBufferPixel(600, 400), 0xFF808080u);
}

TEST_F(RenderTest, FlaggedFramesAreMarkedUntilTheirEnd)
{
    beginFrameFlagged();
    EXPECT_TRUE(g_frame.flaggedFrame);
    EXPECT_TRUE(g_frame.inFrame);
    // Closes the frame but not the mark, which is gone once an ordinary frame has run.
    finishFrame(true);
    EXPECT_TRUE(g_frame.flaggedFrame); // finishing leaves the mark
    EXPECT_FALSE(g_frame.inFrame);
    beginFrame();
    endFrame();
    EXPECT_FALSE(g_frame.flaggedFrame);
    EXPECT_FLOAT_EQ(getFrameRate(), 60.0f);
    EXPECT_FLOAT_EQ(getFramePeriod(), 1.0f / 60.0f);
    EXPECT_FALSE(isWidescreen());
    EXPECT_EQ(getAspectPair()[0], 1920.0f);
}

} // namespace
