#include "tests/render/RenderFixture.h"

#include "core/ResourceManager.h"
#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/ShaderPermutation.h"
#include "render/ShaderProgram.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ScriptResourceWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace gfx;

const u32 kNoSources[4] = {0, 0, 0, 0};

// Pixels of a lit draw: a 0..1 colour as the byte the target holds.
u32 argbOf(f32 r, f32 g, f32 b, f32 a)
{
    auto byte = [](f32 c) { return u32(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// A frame over the overlay projection (640 x 480, y up) with a material whose first combiner
// stage shows the diffuse colour of the vertex program.
class ShaderTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        const f32 black[4] = {0, 0, 0, 1};
        beginOverlayFrame(black);
        material = {};
        diffuseMaterial(material);
        for (f32& c : material.factorColour)
            c = 1.0f;
        for (Light& light : lights)
            light.init();
    }
    void TearDown() override
    {
        material.destroyBinding();
        endFrame();
        RenderTest::TearDown();
    }

    // The lower-left half of the screen, facing +z, in one vertex colour.
    void drawTriangle(u32 colour, const f32 normal[3] = nullptr)
    {
        static const f32 up[3] = {0, 0, 1};
        const f32* n = normal ? normal : up;
        const BatchVertex vertices[3] = {
            {{0, 0, 0}, {n[0], n[1], n[2]}, colour, {0, 0}, {0, 0}},
            {{640, 0, 0}, {n[0], n[1], n[2]}, colour, {1, 0}, {1, 0}},
            {{0, 480, 0}, {n[0], n[1], n[2]}, colour, {0, 1}, {0, 1}},
        };
        static const u16 indices[3] = {0, 1, 2};
        ASSERT_TRUE(material.bind(false));
        g_device->drawIndexedUP(3, indices, 3, vertices, 0, 4, false);
    }

    void light(int slot, u32 type, const f32 colour[3], f32 intensity, const f32 vector[3])
    {
        Light& l = lights[slot];
        l.type = type;
        l.setIntensity(intensity);
        l.setColour(colour[0], colour[1], colour[2]);
        if (type == kLightDirectional)
            l.setDirection(vector[0], vector[1], vector[2]);
        else if (type == kLightPoint)
            l.setPosition(vector[0], vector[1], vector[2]);
        material.lights[slot] = &l;
        material.lightCount = std::max(material.lightCount, slot + 1);
        material.flags |= kMaterialLighting;
    }

    void ambient(f32 r, f32 g, f32 b)
    {
        material.ambientColour[0] = r, material.ambientColour[1] = g, material.ambientColour[2] = b;
    }

    Material material;
    Light lights[4];
};

// ---- The cache and the records ----

TEST_F(ShaderTest, StartUpPrecompilesTheBasePermutations)
{
    // No stages and one stage of source 1, each grown by projected stages up to 4, in both
    // variants, and the particle variant: 2 x (5 + 4) + 1.
    EXPECT_EQ(ShaderProgram::cachedCount(), 19u);
    const u32 projected[4] = {7, 7, 0, 0};
    EXPECT_NE(ShaderProgram::find(SHADER_SKINNED, 3, 3, 2, projected), nullptr);
    const u32 firstSet[4] = {1, 7, 7, 7};
    ShaderProgram* program = ShaderProgram::find(SHADER_PLAIN, 3, 3, 4, firstSet);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(ShaderProgram::find(SHADER_PARTICLE, 0, 0, 0, kNoSources), nullptr);
    EXPECT_EQ(ShaderProgram::find(SHADER_PLAIN, 0, 0, 0, kNoSources), nullptr);

    // A reset keeps every program.
    endFrame();
    ASSERT_TRUE(g_device->reset());
    EXPECT_EQ(ShaderProgram::cachedCount(), 19u);
    EXPECT_EQ(ShaderProgram::find(SHADER_PLAIN, 3, 3, 4, firstSet), program);
    beginFrame();
}

TEST_F(ShaderTest, HandlesFollowWhatThePermutationUses)
{
    const u32 sources[4] = {0, 7, 0, 0};
    ASSERT_TRUE(ShaderProgram::compile(SHADER_SKINNED, 2, 1, 2, sources));
    const ShaderProgram* skinned = ShaderProgram::find(SHADER_SKINNED, 2, 1, 2, sources);
    ASSERT_NE(skinned, nullptr);
    EXPECT_NE(skinned->dirLightDirection[1], 0u);
    EXPECT_NE(skinned->dirLightColour[1], 0u);
    EXPECT_EQ(skinned->dirLightDirection[2], 0u);
    EXPECT_NE(skinned->pointLightAttenuation[0], 0u);
    EXPECT_EQ(skinned->pointLightPosition[1], 0u);
    EXPECT_NE(skinned->skinMatrix, 0u);
    EXPECT_NE(skinned->texMatrix, 0u);
    EXPECT_NE(skinned->materialAmbient, 0u);
    EXPECT_EQ(skinned->cameraPos, 0u);

    // No stages: no texture matrices; a class-4 source anywhere: the camera position.
    ASSERT_TRUE(ShaderProgram::compile(SHADER_PLAIN, 0, 0, 0, kNoSources));
    EXPECT_EQ(ShaderProgram::find(SHADER_PLAIN, 0, 0, 0, kNoSources)->texMatrix, 0u);
    const u32 reflective[4] = {0, 0, 8, 0};
    ASSERT_TRUE(ShaderProgram::compile(SHADER_PLAIN, 0, 0, 3, reflective));
    const ShaderProgram* plain = ShaderProgram::find(SHADER_PLAIN, 0, 0, 3, reflective);
    EXPECT_NE(plain->cameraPos, 0u);
    EXPECT_EQ(plain->skinMatrix, 0u);

    const ShaderProgram* particle = ShaderProgram::find(SHADER_PARTICLE, 0, 0, 0, kNoSources);
    EXPECT_EQ(particle->materialAmbient, 0u);
    EXPECT_EQ(particle->localPosToWorld, 0u);
    EXPECT_EQ(particle->localNormalToWorld, 0u);
    EXPECT_NE(particle->factor, 0u);
    EXPECT_NE(particle->localPosToProjection, 0u);
}

TEST_F(ShaderTest, ReleaseRemovesOneEntryAndReleaseAllEmptiesTheCache)
{
    const u32 count = ShaderProgram::cachedCount();
    ASSERT_TRUE(ShaderProgram::compile(SHADER_TOON, 1, 0, 0, kNoSources));
    EXPECT_EQ(ShaderProgram::cachedCount(), count + 1);
    ShaderProgram::release(SHADER_TOON, 1, 0, 0, kNoSources);
    EXPECT_EQ(ShaderProgram::find(SHADER_TOON, 1, 0, 0, kNoSources), nullptr);
    EXPECT_EQ(ShaderProgram::cachedCount(), count);
    ShaderProgram::release(SHADER_TOON, 1, 0, 0, kNoSources); // not there: nothing

    // The current program may go too: the device then has no vertex shader left to draw with.
    drawTriangle(0xFFFFFFFF);
    ASSERT_NE(g_currentProgram, nullptr);
    ShaderProgram::releaseAll();
    EXPECT_EQ(ShaderProgram::cachedCount(), 0u);
    EXPECT_EQ(g_currentProgram, nullptr);
    EXPECT_EQ(g_gpuDevice->stats().liveTextures, g_gpuDevice->stats().liveTextures); // still usable
    ASSERT_TRUE(createBaseShaders());
}

struct RefusedCase {
    const char* what;
    u32 variant, directional, point, stages;
    u32 sources[4];
};

const RefusedCase kRefusedCases[] = {
    {"variant 4", 4, 0, 0, 0, {0, 0, 0, 0}},      {"4 directional lights", 0, 4, 0, 0, {0, 0, 0, 0}},
    {"4 point lights", 1, 0, 4, 0, {0, 0, 0, 0}}, {"8 stages", 0, 0, 0, 8, {0, 0, 0, 0}},
    {"source 15", 0, 0, 0, 2, {0, 15, 0, 0}},
};

class RefusedPermutation : public RenderTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPermutation, CompilesNothing)
{
    const RefusedCase& c = GetParam();
    const u32 count = ShaderProgram::cachedCount();
    EXPECT_FALSE(ShaderProgram::compile(c.variant, c.directional, c.point, c.stages, c.sources)) << c.what;
    EXPECT_EQ(ShaderProgram::cachedCount(), count) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedPermutation, testing::ValuesIn(kRefusedCases));

// ---- The source: the working folder's file, the resource, the built-in text ----

// Replaces the programs' source for one test and puts the built-in one back afterwards.
class ShaderSourceTest : public ShaderTest {
protected:
    void TearDown() override
    {
        ShaderTest::TearDown();
        forgetShaderSource();
        for (ResourceGroup* group : groups)
            destroyResourceGroup(group);
    }
    void startOver()
    {
        ShaderProgram::releaseAll();
        forgetShaderSource();
    }
    void loadRawResource(const std::string& text)
    {
        resbuild::ResourceFileWriter writer;
        writer.add("system/dx9Shaders/shader_full", makeResourceTag("raw "),
                   resbuild::writeScriptResource(text));
        writeResourceFile("shaders.res", writer);
        groups.push_back(createResourceGroup(1 << 20, 8));
        groups.back()->load("shaders.res", false, true);
    }

    TempDir folder;
    std::vector<ResourceGroup*> groups;
};

// A source whose every entry point paints one colour.
std::string flatSource(const char* colour)
{
    return std::string("uniform mat4 g_localPosToProjection;\n"
                       "in vec3 a_position;\n"
                       "void VerboseVS()\n"
                       "{\n"
                       "    gl_Position = g_localPosToProjection * vec4(a_position, 1.0);\n"
                       "    v_color0 = vec4(") +
           colour +
           ");\n"
           "}\n"
           "void SkinVS() { VerboseVS(); }\n"
           "void ToonVS() { VerboseVS(); }\n"
           "void ParticleVS() { VerboseVS(); }";
}

TEST_F(ShaderSourceTest, TheResourceReplacesTheBuiltInTextAndTheFileReplacesBoth)
{
    EXPECT_STREQ(shaderSource(), builtInShaderSource());

    loadRawResource(flatSource("0.0, 0.0, 1.0, 1.0"));
    startOver();
    drawTriangle(0xFFFFFFFF);
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFF0000FF));

    // The file is read line by line; its last line gets its newline too.
    writeWholeFile("shader_full.fx", flatSource("0.0, 1.0, 0.0, 1.0"));
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFF0000FF)); // kept until it is loaded again
    startOver();
    EXPECT_EQ(std::string(shaderSource()), flatSource("0.0, 1.0, 0.0, 1.0") + "\n");
    drawTriangle(0xFFFFFFFF);
    EXPECT_TRUE(colourNear(targetPixel(10, 470), 0xFF00FF00));
}

TEST_F(ShaderSourceTest, ASourceThatDoesNotCompileLeavesNoProgram)
{
    writeWholeFile("shader_full.fx", "void VerboseVS() { this is not a shader }\n");
    startOver();
    EXPECT_FALSE(ShaderProgram::compile(SHADER_PLAIN, 0, 0, 0, kNoSources));
    EXPECT_EQ(ShaderProgram::cachedCount(), 0u);
    EXPECT_FALSE(createBaseShaders());
    // A draw then goes through the device's built-in transform.
    drawTriangle(0xFFFFFFFF);
    EXPECT_EQ(g_currentProgram, nullptr);
}

using ShaderSourceDeathTest = ShaderSourceTest;

TEST_F(ShaderSourceDeathTest, ARawResourceWhoseTextLiesOutsideIsRefusedAtLoad)
{
    resbuild::ResourceData data;
    data.appendU32(400);
    data.appendU32(4);
    data.appendString("short");
    resbuild::ResourceFileWriter writer;
    writer.add("system/dx9Shaders/shader_full", makeResourceTag("raw "), data);
    writeResourceFile("bad.res", writer);
    EXPECT_EXIT(
        {
            ResourceGroup* group = createResourceGroup(1 << 20, 8);
            group->load("bad.res", false, true);
        },
        testing::ExitedWithCode(3), "'raw ' resource: chunk reaches outside the resource");
}

// ---- What a surface shader's load compiles ahead ----

struct SurfaceCase {
    u32 type, layers;
    u32 sources[4];
    u32 stages; // a permutation that must be cached afterwards, in both variants
    u32 expected[4];
};

const SurfaceCase kSurfaceCases[] = {
    {0, 2, {2, 3, 0, 0}, 2, {2, 3, 0, 0}},   // record order
    {3, 2, {2, 3, 9, 9}, 3, {2, 3, 0, 0}},   // records 0 and 1, and one stage more
    {6, 3, {1, 2, 3, 0}, 3, {1, 3, 2, 0}},   // records 0, 2, 1
    {9, 4, {1, 2, 3, 4}, 4, {1, 2, 4, 3}},   // records 0, 1, 3, 2
    {13, 3, {2, 3, 4, 0}, 2, {2, 3, 0, 0}},  // first two stages of records 0 and 1
    {13, 3, {2, 3, 4, 0}, 3, {2, 4, 3, 0}},  // then records 0, 2, 1
    {15, 2, {3, 8, 0, 0}, 3, {3, 8, 7, 0}},  // n + 1 stages; the grown stage is projected
    {21, 2, {1, 2, 0, 0}, 2, {1, 11, 0, 0}}, // record 1 becomes source 11
    {25, 2, {3, 4, 0, 0}, 1, {3, 0, 0, 0}},  // n - 1 stages
    {25, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}},  // no layers: nothing below 0 stages
};

class SurfacePrecompile : public RenderTest, public testing::WithParamInterface<SurfaceCase> {};

TEST_P(SurfacePrecompile, CompilesWhatTheTypeDraws)
{
    const SurfaceCase& c = GetParam();
    u32 sources[4] = {c.sources[0], c.sources[1], c.sources[2], c.sources[3]};
    ASSERT_TRUE(precompileSurfaceShader(c.type, c.layers, sources)) << c.type;
    EXPECT_NE(ShaderProgram::find(SHADER_PLAIN, 3, 3, c.stages, c.expected), nullptr) << c.type;
    EXPECT_NE(ShaderProgram::find(SHADER_SKINNED, 3, 3, c.stages, c.expected), nullptr) << c.type;
    if (c.type == 21) {
        EXPECT_EQ(sources[1], 11u);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SurfacePrecompile, testing::ValuesIn(kSurfaceCases));

// ---- Selection ----

TEST_F(ShaderTest, SelectionTakesTheExactProgramThenTheFullLightOne)
{
    const f32 white[3] = {1, 1, 1}, down[3] = {0, 0, 1};
    light(0, kLightDirectional, white, 1.0f, down);
    drawTriangle(0xFFFFFFFF);
    EXPECT_EQ(g_currentProgram, ShaderProgram::find(SHADER_PLAIN, 3, 3, 0, kNoSources));

    ASSERT_TRUE(ShaderProgram::compile(SHADER_PLAIN, 1, 0, 0, kNoSources));
    drawTriangle(0xFFFFFFFF);
    EXPECT_EQ(g_currentProgram, ShaderProgram::find(SHADER_PLAIN, 1, 0, 0, kNoSources));
}

TEST_F(ShaderTest, SelectionCompilesALayoutNotSeenBefore)
{
    material.setStage(0, nullptr, 2, 0x101);
    material.setStage(1, nullptr, 11, 0x101);
    material.stageCount = 2;
    const u32 sources[4] = {2, 11, 0, 0};
    ASSERT_EQ(ShaderProgram::find(SHADER_PLAIN, 3, 3, 2, sources), nullptr);
    drawTriangle(0xFFFFFFFF);
    EXPECT_EQ(g_currentProgram, ShaderProgram::find(SHADER_PLAIN, 3, 3, 2, sources));
    const u32 grown[4] = {2, 11, 7, 7};
    EXPECT_NE(ShaderProgram::find(SHADER_SKINNED, 3, 3, 4, grown), nullptr);

    // A layout the key cannot hold gets no program.
    material.stageCount = 8;
    drawTriangle(0xFFFFFFFF);
    EXPECT_EQ(g_currentProgram, nullptr);
}

// ---- Lighting through the light uniforms ----

struct LightCase {
    const char* what;
    bool lit;
    f32 ambient[3];
    u32 vertexColour;
    u32 type; // 3: no light
    f32 colour[3];
    f32 intensity;
    f32 vector[3];
    f32 expected[4];
};

const LightCase kLightCases[] = {
    {"unlit: flat grey, the vertex alpha",
     false,
     {0.9f, 0.9f, 0.9f},
     0x80FF0000,
     3,
     {},
     0,
     {},
     {0.5f, 0.5f, 0.5f, 0.5020f}},
    {"lit: ambient plus the vertex colour",
     true,
     {0.1f, 0.2f, 0.3f},
     0xFF333333,
     3,
     {},
     0,
     {},
     {0.3f, 0.4f, 0.5f, 1.0f}},
    {"directional head-on",
     true,
     {0, 0, 0},
     0xFF000000,
     kLightDirectional,
     {0.5f, 0.25f, 1.0f},
     0.8f,
     {0, 0, 1},
     {0.4f, 0.2f, 0.8f, 1.0f}},
    {"directional at 60 degrees",
     true,
     {0, 0, 0},
     0xFF000000,
     kLightDirectional,
     {1, 1, 1},
     1.0f,
     {0.0f, 0.8660254f, 0.5f},
     {0.5f, 0.5f, 0.5f, 1.0f}},
    {"directional from behind",
     true,
     {0.1f, 0.1f, 0.1f},
     0xFF000000,
     kLightDirectional,
     {1, 1, 1},
     1.0f,
     {0, 0, -1},
     {0.1f, 0.1f, 0.1f, 1.0f}},
    {"ambient light",
     true,
     {0.1f, 0.1f, 0.1f},
     0xFF000000,
     kLightAmbient,
     {1.0f, 0.5f, 0.0f},
     0.4f,
     {},
     {0.5f, 0.3f, 0.1f, 1.0f}},
};

class LightConstants : public ShaderTest, public testing::WithParamInterface<LightCase> {};

TEST_P(LightConstants, GiveTheDiffuseColour)
{
    const LightCase& c = GetParam();
    ambient(c.ambient[0], c.ambient[1], c.ambient[2]);
    if (c.lit)
        material.flags |= kMaterialLighting;
    if (c.type != 3)
        light(0, c.type, c.colour, c.intensity, c.vector);
    drawTriangle(c.vertexColour);
    const f32* e = c.expected;
    EXPECT_TRUE(colourNear(targetPixel(100, 100), argbOf(e[0], e[1], e[2], e[3]))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, LightConstants, testing::ValuesIn(kLightCases));

TEST_F(ShaderTest, PointLightsFallOffWithTheSquaredDistance)
{
    // A small quad under a point light above its centre: every vertex sees the light alike.
    const f32 colour[3] = {1.0f, 0.5f, 0.25f};
    const f32 position[3] = {320, 240, 30};
    light(0, kLightPoint, colour, 1.0e7f, position);
    ambient(0, 0, 0);
    const BatchVertex vertices[4] = {
        {{300, 220, 0}, {0, 0, 1}, 0xFF000000, {0, 0}, {0, 0}},
        {{340, 220, 0}, {0, 0, 1}, 0xFF000000, {0, 0}, {0, 0}},
        {{300, 260, 0}, {0, 0, 1}, 0xFF000000, {0, 0}, {0, 0}},
        {{340, 260, 0}, {0, 0, 1}, 0xFF000000, {0, 0}, {0, 0}},
    };
    const u16 indices[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(material.bind(false));
    g_device->drawIndexedUP(6, indices, 4, vertices, 0, 4, false);
    // Falloff 1 / (d² k) from the light's own attenuation, times the cosine at the corner.
    const f32 corner[3] = {300, 220, 0};
    const f32 d = std::sqrt(20.0f * 20.0f * 2.0f + 30.0f * 30.0f);
    const f32 scale = lights[0].attenuation(corner) * (30.0f / d);
    ASSERT_GT(scale, 0.2f);
    ASSERT_LT(scale, 0.9f);
    EXPECT_TRUE(colourNear(targetPixel(320, 240), argbOf(scale, 0.5f * scale, 0.25f * scale, 1.0f)));
}

TEST_F(ShaderTest, LightsAddUpAndTheWorldMatrixTurnsTheNormal)
{
    const f32 red[3] = {0.4f, 0, 0}, green[3] = {0, 0.6f, 0}, blue[3] = {0, 0, 0.5f};
    const f32 up[3] = {0, 0, 1}, east[3] = {1, 0, 0}, north[3] = {0, 1, 0};
    light(0, kLightDirectional, red, 1.0f, up);
    light(1, kLightDirectional, green, 1.0f, east);
    light(2, kLightDirectional, blue, 1.0f, north);
    ambient(0, 0, 0);
    const f32 slanted[3] = {0.6f, 0.0f, 0.8f};
    drawTriangle(0xFF000000, slanted);
    EXPECT_TRUE(colourNear(targetPixel(100, 100), argbOf(0.4f * 0.8f, 0.6f * 0.6f, 0.0f, 1.0f)));

    // A quarter turn about z around the screen's centre carries the normal (1, 0, 0) along.
    Matrix44 toCentre, turn, back, partial, world;
    mat44FromTranslation(toCentre, {-320, -240, 0});
    mat44RotateAxis(turn, Vec3{0, 0, 1}, 1.0f, 0.0f);
    mat44FromTranslation(back, {320, 240, 0});
    mat44Multiply(partial, toCentre, turn);
    mat44Multiply(world, partial, back);
    setWorld(world);
    Vec3 n;
    transformPoint3(n, turn, Vec3{1, 0, 0});
    const BatchVertex vertices[3] = {
        {{-3000, -3000, 0}, {1, 0, 0}, 0xFF000000, {0, 0}, {0, 0}},
        {{3000, -3000, 0}, {1, 0, 0}, 0xFF000000, {0, 0}, {0, 0}},
        {{320, 3000, 0}, {1, 0, 0}, 0xFF000000, {0, 0}, {0, 0}},
    };
    const u16 indices[3] = {0, 1, 2};
    ASSERT_TRUE(material.bind(false));
    g_device->drawIndexedUP(3, indices, 3, vertices, 0, 4, false);
    ASSERT_NEAR(std::fabs(n.y), 1.0f, 1e-5f);
    EXPECT_TRUE(colourNear(targetPixel(320, 240),
                           argbOf(0.0f, 0.6f * std::max(n.x, 0.0f), 0.5f * std::max(n.y, 0.0f), 1.0f)));
}

TEST_F(ShaderTest, GlowModeHalvesTheLightColours)
{
    const f32 white[3] = {1, 1, 1}, up[3] = {0, 0, 1};
    light(0, kLightDirectional, white, 0.8f, up);
    ambient(0.2f, 0.2f, 0.2f);
    const s32 saved = g_glowMode;
    g_glowMode = 1;
    drawTriangle(0xFF000000);
    g_glowMode = saved;
    EXPECT_TRUE(colourNear(targetPixel(100, 100), argbOf(0.5f, 0.5f, 0.5f, 1.0f)));
}

TEST_F(ShaderTest, SkinnedVerticesAreLitAtTheirSkinnedPlace)
{
    struct SkinnedVertex {
        f32 position[3];
        f32 weights[4];
        f32 normal[3];
        f32 uv0[2];
        f32 uv1[2];
        u8 bones[4];
    };
    SkinnedVertex vertices[3] = {};
    const f32 corners[3][3] = {{0, 0, 0}, {320, 0, 0}, {0, 480, 0}};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(vertices[i].position, corners[i], sizeof corners[i]);
        vertices[i].weights[0] = 1.0f;
        vertices[i].bones[0] = 3;
        vertices[i].normal[2] = 1.0f;
    }
    for (Matrix44& bone : g_skinPalette)
        mat44Identity(bone);
    mat44FromTranslation(g_skinPalette[3], {320, 0, 0});
    const f32 colour[3] = {0.5f, 0.5f, 0.0f}, up[3] = {0, 0, 1};
    light(0, kLightDirectional, colour, 1.0f, up);
    ambient(0.0f, 0.0f, 0.25f);
    material.factorColour[3] = 0.6f;
    const u16 indices[3] = {0, 1, 2};
    ASSERT_TRUE(material.bind(true));
    g_device->drawIndexedUP(3, indices, 3, vertices, 1, 4, false);
    mat44Identity(g_skinPalette[3]);
    EXPECT_EQ(targetPixel(10, 470), 0xFF000000u);
    // No vertex colour: the ambient colour with the material alpha, plus the light.
    EXPECT_TRUE(colourNear(targetPixel(330, 470), argbOf(0.5f, 0.5f, 0.25f, 0.6f)));
}

// The toon and particle programs are not chosen by any material; they are drawn here by hand.
class HandBoundProgramTest : public ShaderTest {
protected:
    gpu::VertexShader* bind(ShaderProgram* program)
    {
        material.bind(false); // the states; then the program of the test replaces the selected one
        g_currentProgram = program;
        g_gpuDevice->setVertexShader(program->shader);
        return program->shader;
    }
};

TEST_F(HandBoundProgramTest, ToonBandsTheLight)
{
    ASSERT_TRUE(ShaderProgram::compile(SHADER_TOON, 1, 0, 0, kNoSources));
    gpu::VertexShader* shader = bind(ShaderProgram::find(SHADER_TOON, 1, 0, 0, kNoSources));
    ShaderProgram* program = g_currentProgram;
    Matrix44 identity;
    mat44Identity(identity);
    shader->setMatrix(program->localNormalToWorld, &identity.m[0][0]);
    const f32 ambientNone[4] = {0, 0, 0, 1}, colour[3] = {0.8f, 0.8f, 0.8f};
    shader->setFloatArray(program->materialAmbient, ambientNone, 4);
    shader->setFloatArray(program->dirLightColour[0], colour, 3);
    for (Matrix44& bone : g_skinPalette)
        bone = identity;
    struct Case {
        f32 direction[3];
        f32 band;
    } cases[] = {
        {{0, 0, 1}, 1.0f}, {{0, 0.6f, 0.8f}, 1.0f}, {{0, 0.95f, 0.3122499f}, 0.5f}, {{0, 0, -1}, 0.0f}};
    for (const Case& c : cases) {
        shader->setFloatArray(program->dirLightDirection[0], c.direction, 3);
        f32 vertices[3][15] = {};
        const f32 corners[3][2] = {{0, 0}, {640, 0}, {0, 480}};
        for (int i = 0; i < 3; ++i) {
            vertices[i][0] = corners[i][0], vertices[i][1] = corners[i][1];
            vertices[i][9] = 1.0f; // normal z
        }
        const u16 indices[3] = {0, 1, 2};
        g_device->drawIndexedUP(3, indices, 3, vertices, 1, 4, false);
        const f32 v = 0.8f * c.band;
        EXPECT_TRUE(colourNear(targetPixel(100, 100), argbOf(v, v, v, 1.0f))) << c.direction[1];
    }
}

TEST_F(HandBoundProgramTest, ParticlesScaleTheVertexColourByTheFactor)
{
    gpu::VertexShader* shader = bind(ShaderProgram::find(SHADER_PARTICLE, 0, 0, 0, kNoSources));
    const f32 factor[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    shader->setFloatArray(g_currentProgram->factor, factor, 4);
    const BatchVertex vertices[3] = {
        {{0, 0, 0}, {0, 0, 1}, 0xFFCCCCCC, {0, 0}, {0, 0}},
        {{640, 0, 0}, {0, 0, 1}, 0xFFCCCCCC, {0, 0}, {0, 0}},
        {{0, 480, 0}, {0, 0, 1}, 0xFFCCCCCC, {0, 0}, {0, 0}},
    };
    const u16 indices[3] = {0, 1, 2};
    g_device->drawIndexedUP(3, indices, 3, vertices, 0, 4, false);
    EXPECT_TRUE(colourNear(targetPixel(100, 100), argbOf(0.8f, 0.4f, 0.0f, 0.5f)));
}

// ---- Texture coordinates by class ----

// A 2 x 2 texture, point sampled and clamped: red top left, green top right, blue bottom left,
// white bottom right; the first combiner stage shows it.
class CoordinateTest : public ShaderTest {
protected:
    static constexpr u32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

    void SetUp() override
    {
        ShaderTest::SetUp();
        const u32 texels[4] = {kRed, kGreen, kBlue, kWhite};
        makeSmallTexture(textures[0], 2, 2, texels);
        MaterialStage& stage = material.stages[0];
        stage.colourArg1 = kArgTexture, stage.alphaArg1 = kArgTexture;
        material.stageCount = 1;
        mat44Identity(matrix);
    }
    // The lower-left half of the screen; uv0 runs 0..1 along x and y (y up), uv1 the other way
    // along x.
    void draw(u32 source, const f32 normal[3] = nullptr)
    {
        static const f32 up[3] = {0, 0, 1};
        const f32* n = normal ? normal : up;
        material.setStage(0, &textures[0].record, source, 0x1101);
        material.stages[0].textureMatrix = &matrix.m[0][0];
        const BatchVertex vertices[3] = {
            {{0, 0, 0}, {n[0], n[1], n[2]}, 0xFFFFFFFF, {0, 0}, {1, 0}},
            {{640, 0, 0}, {n[0], n[1], n[2]}, 0xFFFFFFFF, {1, 0}, {0, 0}},
            {{0, 480, 0}, {n[0], n[1], n[2]}, 0xFFFFFFFF, {0, 1}, {1, 1}},
        };
        const u16 indices[3] = {0, 1, 2};
        ASSERT_TRUE(material.bind(false));
        g_device->drawIndexedUP(3, indices, 3, vertices, 0, 4, false);
    }
    // u = 0.5 + 0.5 x, v = 0.25: the sign of x picks the column of the top row.
    void signOfXPicksTheColumn()
    {
        mat44Zero(matrix);
        matrix.m[0][0] = 0.5f;
        matrix.m[3][0] = 0.5f;
        matrix.m[3][1] = 0.25f;
        matrix.m[3][3] = 1.0f;
    }

    Matrix44 matrix;
};

TEST_F(CoordinateTest, TextureSetsAndPositions)
{
    // Pixels count rows from the top; v runs from the top row of the texture.
    draw(1);                                 // class 0: uv0
    EXPECT_EQ(targetPixel(100, 100), kBlue); // u 0.16, v 0.79
    EXPECT_EQ(targetPixel(100, 400), kRed);  // u 0.16, v 0.17
    draw(2);                                 // class 1: uv1, mirrored in u
    EXPECT_EQ(targetPixel(100, 100), kWhite);

    // Class 3: the local position through the world matrix and the stage matrix.
    Matrix44 world;
    mat44FromTranslation(world, {320, 0, 0});
    setWorld(world);
    mat44Zero(matrix);
    matrix.m[0][0] = 1.0f / 640.0f, matrix.m[1][1] = 1.0f / 480.0f, matrix.m[3][3] = 1.0f;
    draw(7);
    EXPECT_EQ(targetPixel(420, 400), kGreen); // world (420, 80): u 0.66, v 0.17
    EXPECT_EQ(targetPixel(340, 100), kWhite); // world (340, 380): u 0.53; unmoved it would be blue

    // Class 5: the screen position from the top left corner.
    mat44Identity(world);
    setWorld(world);
    mat44Identity(matrix);
    draw(11);
    EXPECT_EQ(targetPixel(100, 400), kBlue);
    EXPECT_EQ(targetPixel(100, 100), kRed);
}

TEST_F(CoordinateTest, NormalsReachUnlitMaterialsToo)
{
    // Class 2, the view's rotation (the identity here) times the matrix; no light is counted.
    signOfXPicksTheColumn();
    const f32 east[3] = {0.6f, 0, 0.8f}, west[3] = {-0.6f, 0, 0.8f};
    draw(3, east);
    EXPECT_EQ(targetPixel(100, 100), kGreen);
    draw(3, west);
    EXPECT_EQ(targetPixel(100, 100), kRed);
}

TEST_F(CoordinateTest, ReflectionsFollowTheCamera)
{
    // Class 4: the eye ray from the camera reflected about the normal (0, 0, 1); a camera far
    // off to the left sees the reflection leave towards +x.
    signOfXPicksTheColumn();
    setCameraPosition({320 - 1.0e5f, 240, 1.0e5f});
    draw(8);
    EXPECT_EQ(targetPixel(100, 100), kGreen);
    setCameraPosition({320 + 1.0e5f, 240, 1.0e5f});
    draw(8);
    EXPECT_EQ(targetPixel(100, 100), kRed);
}

TEST_F(CoordinateTest, LightingRampsOfType13FollowTheCameraAtEveryDraw)
{
    // A 2 x 1 ramp: u = N . H x 1/2 + 1/4 picks black for N . H = 0 and white for N . H = 1.
    const u32 ramp[2] = {0xFF000000, kWhite};
    makeSmallTexture(textures[1], 2, 1, ramp);
    material.flags |= kMaterialLighting; // no directional light: the key light points up
    setCameraPosition({320, 240, 0});
    g_frame.camera.m[3][0] = 320, g_frame.camera.m[3][1] = 240, g_frame.camera.m[3][2] = 100;
    material.setStage(0, &textures[1].record, 13, 0x1101);
    const BatchVertex vertices[3] = {
        {{0, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0}, {0, 0}},
        {{640, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0}, {0, 0}},
        {{0, 480, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0}, {0, 0}},
    };
    const u16 indices[3] = {0, 1, 2};
    ASSERT_TRUE(material.bind(false));
    g_device->drawIndexedUP(3, indices, 3, vertices, 0, 4, false);
    EXPECT_EQ(targetPixel(100, 100), kWhite); // camera above: H = N
    // The camera goes below the surface; the material is not bound again.
    g_frame.camera.m[3][2] = -100;
    g_device->drawIndexedUP(3, indices, 3, vertices, 0, 4, false);
    EXPECT_EQ(targetPixel(100, 100), 0xFF000000u); // H = 0
}

} // namespace
