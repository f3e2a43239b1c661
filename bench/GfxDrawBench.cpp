// Cost of 10 000 small indexed batches (a quad each, its own buffers, its own transform) drawn
// through the graphics layer, against the floor: the same draws issued straight to GL with a
// vertex array per mesh, the same shader and one uniform upload per draw. Both end with a one-pixel
// read, so the rendering the batches queued is part of both figures. Headless, on the offscreen
// driver.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "platform/gfx/Gpu.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"

// Must be defined before glcorearb.h is included: the header declares the prototypes of the gl
// functions called below only when it is set.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The numbers are tied together: 10 000 batches fill a grid of 100 by 100, and batch b draws mesh
// b % 100, so two batches in a row never share a mesh and every draw has to change its buffers.
constexpr int kBatches = 10000;
constexpr int kMeshes = 100;
constexpr int kTargetSize = 256;

// Sixteen bytes with the colour at offset 12. Both paths write that 12 by hand, in the layer's
// vertex elements and in the floor's attribute pointer, so a change of layout has to reach both.
struct Vertex {
    float x, y, z;
    std::uint32_t colour;
};

// Not a whole shader by itself: it has no version line and assigns v_color0 without declaring it.
// The floor's shader does the same arithmetic with both spelled out.
const char* const kVertexBody = "uniform mat4 g_transform;\n"
                                "in vec3 a_position;\n"
                                "in vec4 a_color0;\n"
                                "void main()\n"
                                "{\n"
                                "    gl_Position = g_transform * vec4(a_position, 1.0);\n"
                                "    v_color0 = a_color0;\n"
                                "}\n";

// Small quads spread over the target, one matrix per batch (row vectors, translation last).
std::vector<float> batchMatrices()
{
    // Zero-filled, so only the elements that differ from zero are written below.
    std::vector<float> matrices(std::size_t(kBatches) * 16, 0.0f);
    for (int b = 0; b < kBatches; ++b) {
        float* m = &matrices[std::size_t(b) * 16];
        // The quad runs from -1 to 1, so this scale makes it 0.04 wide in clip space, about five
        // pixels of the 256.
        m[0] = m[5] = 0.02f;
        m[10] = m[15] = 1.0f;
        // Column b % 100 and row b / 100 (integer division) run from -0.98 to 0.98, which with the
        // half width of 0.02 keeps each quad inside the target. Batch 250 is column 50, row 2: x =
        // -0.98 + 1.96 * 50 / 99, about 0.01, and y about -0.94.
        m[12] = -0.98f + 1.96f * float(b % 100) / 99.0f;
        m[13] = -0.98f + 1.96f * float(b / 100) / 99.0f;
        // One depth for all. The grid step is a little under the quad's width, so neighbours
        // overlap at equal depth.
        m[14] = 0.5f;
    }
    return matrices;
}

std::vector<Vertex> meshVertices(int mesh)
{
    // The product wraps at 32 bits and the shift clears its top byte, leaving room for an opaque
    // alpha. Mesh 0 gives 0xFF000000, mesh 1 gives 0xFF9E3779.
    const std::uint32_t colour = 0xFF000000u | std::uint32_t(mesh * 2654435761u) >> 8;
    return {{-1, -1, 0, colour}, {1, -1, 0, colour}, {-1, 1, 0, colour}, {1, 1, 0, colour}};
}

// Two triangles sharing the edge between corners 1 and 2, both wound the same way.
const std::uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};

win::LResult benchProc(win::WindowHandle window, std::uint32_t message, win::WParam wParam,
                       win::LParam lParam)
{
    return win::defWindowProc(window, message, wParam, lParam);
}

// The window, the layer's device and everything both paths share.
struct Scene {
    win::WindowHandle window = nullptr;
    gpu::System* system = nullptr;
    gpu::Device* device = nullptr;
    std::vector<float> matrices = batchMatrices();

    // Returns false as soon as the window, the system or the device can't be had; without a window
    // no system is asked for, so one test covers both.
    bool open()
    {
        os::setHeadless(true);
        win::registerClass("gfx bench", benchProc);
        window = win::createWindow("gfx bench", "gfx bench", win::WS_OVERLAPPEDWINDOW, 0, 0, kTargetSize,
                                   kTargetSize);
        system = window ? gpu::System::create() : nullptr;
        if (!system)
            return false;
        gpu::PresentParams params = {};
        params.backBufferWidth = params.backBufferHeight = kTargetSize;
        params.backBufferFormat = gpu::FMT_A8R8G8B8;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gpu::FMT_D24S8;
        return !gpu::failed(system->createDevice(window, 0, &params, &device));
    }
};

// The first caller opens the window and device, later callers get the same ones. Both benchmarks
// call this ahead of their timed loop, so the opening is in neither figure. On failure the program
// ends here with status 1.
Scene& scene()
{
    static Scene made;
    static const bool opened = made.open();
    if (!opened) {
        std::fprintf(stderr, "gfx bench: no graphics device\n");
        std::exit(1);
    }
    return made;
}

// The pixel can't be handed back until the draws before it are done, which brings the queued
// rendering into the timed pass. The surface is released each time because this runs once per
// iteration.
std::uint32_t readOnePixel(gpu::Device* device)
{
    gpu::Surface* target = nullptr;
    device->getRenderTarget(0, &target);
    std::uint32_t pixel = 0;
    device->readRenderTarget(target, {0, 0, 1, 1}, &pixel, 4);
    target->release();
    return pixel;
}

void layerBatches(benchmark::State& state)
{
    Scene& s = scene();
    gpu::Device* device = s.device;
    const gpu::VertexElement elements[] = {{0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
                                           {0, 12, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
                                           gpu::kDeclEnd};
    gpu::VertexDeclaration* declaration = nullptr;
    device->createVertexDeclaration(elements, &declaration);
    gpu::VertexShader* shader = nullptr;
    device->createVertexShader(kVertexBody, &shader, nullptr);
    // Looked up once, outside the timed loop, as the floor does with its uniform location.
    const gpu::VertexShader::ConstantHandle transform = shader->findConstant("g_transform");
    std::vector<gpu::VertexBuffer*> vertexBuffers(kMeshes);
    std::vector<gpu::IndexBuffer*> indexBuffers(kMeshes);
    for (int m = 0; m < kMeshes; ++m) {
        const std::vector<Vertex> vertices = meshVertices(m);
        void* data = nullptr;
        device->createVertexBuffer(sizeof(Vertex) * 4, gpu::USAGE_WRITEONLY, 0, gpu::POOL_MANAGED,
                                   &vertexBuffers[m]);
        vertexBuffers[m]->lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), sizeof(Vertex) * 4);
        vertexBuffers[m]->unlock();
        device->createIndexBuffer(sizeof kQuad, gpu::USAGE_WRITEONLY, gpu::FMT_INDEX16, gpu::POOL_MANAGED,
                                  &indexBuffers[m]);
        indexBuffers[m]->lock(0, 0, &data, 0);
        std::memcpy(data, kQuad, sizeof kQuad);
        indexBuffers[m]->unlock();
    }
    device->setVertexDeclaration(declaration);
    device->setVertexShader(shader);
    // Stage 0 passes the vertex colour through unchanged, the same work as the floor's fragment
    // shader.
    device->setTextureStageState(0, gpu::TSS_COLOROP, gpu::TOP_SELECTARG1);
    device->setTextureStageState(0, gpu::TSS_COLORARG1, gpu::TA_DIFFUSE);
    device->setTextureStageState(0, gpu::TSS_ALPHAOP, gpu::TOP_SELECTARG1);
    device->setTextureStageState(0, gpu::TSS_ALPHAARG1, gpu::TA_DIFFUSE);
    device->setRenderState(gpu::RS_CULLMODE, gpu::CULL_NONE);
    for (auto _ : state) {
        device->clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0, 1.0f, 0);
        for (int b = 0; b < kBatches; ++b) {
            const int m = b % kMeshes;
            device->setStreamSource(0, vertexBuffers[m], 0, sizeof(Vertex));
            device->setIndices(indexBuffers[m]);
            shader->setMatrix(transform, &s.matrices[std::size_t(b) * 16]);
            // Four vertices and two triangles, the six indices the floor draws.
            device->drawIndexedPrimitive(gpu::PT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        benchmark::DoNotOptimize(readOnePixel(device));
    }
    // The time is shared over all batches drawn: 50 iterations count as 500 000 batches.
    state.counters["per_batch"] = secondsPer(double(state.iterations()) * kBatches);
    // The device is pointed away from the buffers, shader and declaration before they are
    // released.
    device->setStreamSource(0, nullptr, 0, 0);
    device->setIndices(nullptr);
    device->setVertexShader(nullptr);
    device->setVertexDeclaration(nullptr);
    for (int m = 0; m < kMeshes; ++m) {
        vertexBuffers[m]->release();
        indexBuffers[m]->release();
    }
    shader->release();
    declaration->release();
}

GLuint compile(GLenum kind, const char* text)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// Straight GL, in the layer's context but with every binding its own. Runs after the layer's
// benchmark, whose cached view of the GL state it leaves stale.
void floorBatches(benchmark::State& state)
{
    // Called for its effect: the GL calls below need the context that comes with the device, even
    // when a filter leaves out the layer's run.
    scene();
    // Locations 0 and 5 are fixed in this text and must match the attribute pointers set per mesh
    // below.
    const GLuint vertexShader =
        compile(GL_VERTEX_SHADER, "#version 330 core\n"
                                  "uniform mat4 g_transform;\n"
                                  "layout(location = 0) in vec3 a_position;\n"
                                  "layout(location = 5) in vec4 a_color0;\n"
                                  "out vec4 v_color0;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    gl_Position = g_transform * vec4(a_position, 1.0);\n"
                                  "    v_color0 = a_color0;\n"
                                  "}\n");
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                              "in vec4 v_color0;\n"
                                                              "out vec4 fragColor;\n"
                                                              "void main() { fragColor = v_color0; }\n");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    const GLint transform = glGetUniformLocation(program, "g_transform");
    // A target of the floor's own, with the size and the depth and stencil bits the layer's device
    // was asked for, so both fill alike.
    GLuint target = 0, depth = 0, framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kTargetSize, kTargetSize);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    std::vector<GLuint> arrays(kMeshes), buffers(2 * kMeshes);
    glGenVertexArrays(kMeshes, arrays.data());
    glGenBuffers(2 * kMeshes, buffers.data());
    for (int m = 0; m < kMeshes; ++m) {
        const std::vector<Vertex> vertices = meshVertices(m);
        // The vertex array has to be bound first: it records the index buffer binding and the
        // attribute pointers, each with the array buffer bound at that moment. One bind per draw
        // then brings all of it back.
        glBindVertexArray(arrays[m]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2 * m]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 4, vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2 * m + 1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // GL_BGRA matches a colour kept as 0xAARRGGBB in little-endian memory, and GL accepts it
        // only with normalised values. Mesh 1 is stored as 79 37 9E FF, so its red arrives as 0x9E
        // / 255, about 0.62.
        glVertexAttribPointer(5, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(std::uintptr_t(12)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(5);
    }
    glUseProgram(program);
    glViewport(0, 0, kTargetSize, kTargetSize);
    // The layer may have left any of these otherwise. The scissor test and the two masks also
    // limit glClear, not just the draws.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal, since overlapping quads share one depth and a strict test would drop the
    // later ones.
    glDepthFunc(GL_LEQUAL);
    const std::vector<float>& matrices = scene().matrices;
    for (auto _ : state) {
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int b = 0; b < kBatches; ++b) {
            glBindVertexArray(arrays[std::size_t(b % kMeshes)]);
            // No transpose: GL reads the array by columns, so the translation in elements 12 to 14
            // becomes the last column, as the shader's matrix-times-vector product needs.
            glUniformMatrix4fv(transform, 1, GL_FALSE, &matrices[std::size_t(b) * 16]);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        std::uint32_t pixel = 0;
        glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["per_batch"] = secondsPer(double(state.iterations()) * kBatches);
    glDeleteBuffers(2 * kMeshes, buffers.data());
    glDeleteVertexArrays(kMeshes, arrays.data());
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &target);
    // The program is still current, so GL only marks it for deletion until another takes its
    // place.
    glDeleteProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
}

} // namespace

// Benchmarks run in the order they are registered by default, so this line has to stay ahead of
// the floor's. The unit changes only the console's times; the per_batch counter is not affected.
BENCHMARK(layerBatches)->Unit(benchmark::kMillisecond);
BENCHMARK(floorBatches)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The counter name must match the key both benchmarks set, and the names asked for below must
    // match the registered functions, or value() gives 0.
    CounterReporter reporter("per_batch");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double layer = reporter.value("layerBatches"), floor = reporter.value("floorBatches");
    // A benchmark that was filtered out or failed reads as 0; the test then skips the output and
    // the division by the floor.
    if (layer > 0 && floor > 0)
        std::printf(
            "graphics layer, %d indexed batches: %7.2f us per batch, floor %6.2f us, ratio to floor %5.2f\n",
            kBatches, layer * 1e6, floor * 1e6, layer / floor);
    if (layer > 0 && floor > 0)
        reportRatio("graphics layer, 10 000 indexed batches", layer / floor, 1.2);
    return 0;
}
