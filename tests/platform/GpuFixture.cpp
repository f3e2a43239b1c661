/*
 * Gives a test its own 64 by 64 window and device, and turns drawn geometry into pixels that can
 * be compared as 32-bit colours. SetUp makes the window and the system before the device, which
 * takes both, and then binds one vertex declaration for the draw helpers. TearDown releases in the
 * reverse order. The helpers hand their vertices over with the draw call itself, and the readers
 * look at whatever render target is current when they are called.
 */
#include "tests/platform/GpuFixture.h"

#include <cstdio>
#include <cstdlib>

namespace {

win::LResult testProc(win::WindowHandle window, std::uint32_t message, win::WParam wParam, win::LParam lParam)
{
    return win::defWindowProc(window, message, wParam, lParam);
}

// The offsets follow TestVertex: three floats fill bytes 0 to 11, the two colours sit at 12 and
// 16, and u, v start at 20. A change to that struct has to be made here too.
const gpu::VertexElement kTestElements[] = {
    {0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
    {0, 12, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
    {0, 16, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 1},
    {0, 20, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
    gpu::kDeclEnd,
};

} // namespace

void GpuTest::SetUp()
{
    gpu::resetHeadlessAdapter();
    ASSERT_TRUE(win::registerClass("gpu test", testProc));
    window = win::createWindow("gpu test", "gpu test", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0, 0,
                               kSize, kSize);
    ASSERT_NE(window, nullptr);
    system = gpu::System::create();
    ASSERT_NE(system, nullptr);
    params = {};
    params.backBufferWidth = kSize;
    params.backBufferHeight = kSize;
    params.backBufferFormat = gpu::FMT_A8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = gpu::SWAPEFFECT_COPY;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = gpu::FMT_D24S8;
    params.flags = gpu::PRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(system->createDevice(window, gpu::CREATE_MIXED_VERTEXPROCESSING, &params, &device),
              gpu::GPU_OK);
    ASSERT_EQ(device->createVertexDeclaration(kTestElements, &declaration), gpu::GPU_OK);
    device->setVertexDeclaration(declaration);
    // Without culling, drawTriangle may be given its vertices in either winding.
    device->setRenderState(gpu::RS_CULLMODE, gpu::CULL_NONE);
    // The device has a depth buffer, but the depth test starts off, so a later draw covers an
    // earlier one whatever its z. A test of depth has to switch it on.
    device->setRenderState(gpu::RS_ZENABLE, 0);
}

void GpuTest::TearDown()
{
    // A fatal failure in SetUp still leads here, so the pointers may be null.
    if (declaration)
        declaration->release();
    if (device) {
        // The count must reach 0: a test that keeps a reference to the device fails here.
        EXPECT_EQ(device->release(), 0u);
    }
    if (system)
        system->release();
    win::destroyWindow(window);
    win::unregisterClass("gpu test");
}

void GpuTest::drawQuad(std::uint32_t diffuse, std::uint32_t specular, float z, float x0, float y0, float x1,
                       float y1)
{
    const TestVertex vertices[4] = {
        {x0, y1, z, diffuse, specular, 0, 0},
        {x1, y1, z, diffuse, specular, 1, 0},
        {x0, y0, z, diffuse, specular, 0, 1},
        {x1, y0, z, diffuse, specular, 1, 1},
    };
    // Both triangles share the edge 1-2 and run clockwise with y up: top-left, top-right,
    // bottom-left, then bottom-left, top-right, bottom-right.
    const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(device->drawIndexedPrimitiveUP(gpu::PT_TRIANGLELIST, 0, 4, 2, indices, gpu::FMT_INDEX16,
                                             vertices, sizeof(TestVertex)),
              gpu::GPU_OK);
}

void GpuTest::drawTriangle(const TestVertex (&vertices)[3])
{
    const std::uint16_t indices[3] = {0, 1, 2};
    ASSERT_EQ(device->drawIndexedPrimitiveUP(gpu::PT_TRIANGLELIST, 0, 3, 1, indices, gpu::FMT_INDEX16,
                                             vertices, sizeof(TestVertex)),
              gpu::GPU_OK);
}

std::vector<std::uint32_t> GpuTest::pixels()
{
    gpu::Surface* target = nullptr;
    EXPECT_EQ(device->getRenderTarget(0, &target), gpu::GPU_OK);
    gpu::SurfaceDesc desc;
    target->getDesc(&desc);
    std::vector<std::uint32_t> out(std::size_t(desc.width) * desc.height);
    const gpu::Rect whole = {0, 0, int(desc.width), int(desc.height)};
    // The pitch is in bytes and leaves no padding, so pixel (x, y) lands at out[y * width + x].
    EXPECT_EQ(device->readRenderTarget(target, whole, out.data(), int(desc.width * 4)), gpu::GPU_OK);
    target->release();
    return out;
}

std::uint32_t GpuTest::pixel(int x, int y)
{
    gpu::Surface* target = nullptr;
    EXPECT_EQ(device->getRenderTarget(0, &target), gpu::GPU_OK);
    std::uint32_t value = 0;
    // Right and bottom are exclusive, so this rectangle holds one pixel and its row is 4 bytes
    // long.
    EXPECT_EQ(device->readRenderTarget(target, {x, y, x + 1, y + 1}, &value, 4), gpu::GPU_OK);
    target->release();
    return value;
}

// The texels come row by row and must number at least width * height. The format must take 4 bytes
// a texel, and the caller releases the texture.
gpu::Texture* GpuTest::makeTexture(int width, int height, const std::vector<std::uint32_t>& texels,
                                   gpu::Format format)
{
    gpu::Texture* texture = nullptr;
    EXPECT_EQ(device->createTexture(width, height, 1, 0, format, gpu::POOL_MANAGED, &texture), gpu::GPU_OK);
    gpu::LockedRect locked;
    EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), gpu::GPU_OK);
    // A locked row may be longer than width * 4 bytes, so the target index steps by the pitch and
    // the source index by the width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            static_cast<std::uint32_t*>(locked.bits)[y * (locked.pitch / 4) + x] =
                texels[std::size_t(y * width + x)];
    EXPECT_EQ(texture->unlockRect(0), gpu::GPU_OK);
    return texture;
}

::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    // With a tolerance of 2, 0x80 against 0x82 passes and 0x80 against 0x83 fails.
    for (int c = 0; c < 4; ++c)
        if (std::abs(channel(actual, c) - channel(expected, c)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}
