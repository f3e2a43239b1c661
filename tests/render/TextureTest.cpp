/*
 * Follows texture records from built bytes to pixels: which records are accepted, what format and
 * levels their textures get, which frame is drawn, and when the textures are let go. Records are
 * built in memory or written to a resource file and loaded. Creating a record's textures puts its
 * address in the live list once per frame, so its bytes must stay put until it leaves the list, by
 * a file release, a forgotten range or releaseAllRenderTargets. The death tests damage a word of a
 * record and expect the load to end the process with a message giving the reason.
 */
#include "tests/render/RenderFixture.h"

#include "tests/render/LevelFixtures.h"

#include "core/ReleaseHandle.h"
#include "core/ResourceFile.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "platform/gfx/Gpu.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderTarget.h"
#include "render/SurfaceShader.h"
#include "render/TextureCompress.h"
#include "tests/render/SurfaceShaders.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/SurfaceShaderWriter.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace gfx;

namespace {

// A built record kept in 4-byte aligned memory for as long as the test needs it.
struct BuiltSurface {
    explicit BuiltSurface(const resbuild::SurfaceDescription& recipe)
    {
        const resbuild::ResourceData data = resbuild::writeSurface(recipe);
        // Rounds the byte count up to whole words and adds a spare one: 61 bytes take (61 + 3) / 4
        // + 1 = 17 words. The bytes after the record are zero from the resize, while size keeps
        // the true count for the fit checks.
        words.resize((data.size() + 3) / 4 + 1);
        std::memcpy(words.data(), data.bytes().data(), data.size());
        size = data.size();
    }
    TextureRecord& record() { return *reinterpret_cast<TextureRecord*>(words.data()); }
    std::vector<u32> words;
    u32 size;
};

std::vector<u8> filled(u32 texels, u32 argb)
{
    return resbuild::argbTexels(std::vector<u32>(texels, argb));
}

// A 2 x 2 palette record of index 0 throughout, over a palette of zero entries.
resbuild::SurfaceDescription blankPaletteDesc()
{
    resbuild::SurfaceDescription indexed;
    indexed.kind = gfx::kTexelPalette8;
    indexed.width = indexed.height = 2;
    indexed.frames = {{{0, 0, 0, 0}}};
    return indexed;
}

resbuild::SurfaceDescription argbDesc(u16 w, u16 h, const std::vector<u32>& frameColours, u8 levels = 1)
{
    resbuild::SurfaceDescription recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.levelCount = levels;
    for (u32 colour : frameColours) {
        std::vector<std::vector<u8>> frame;
        // Halving stops at 1 on each side: in a 256 x 64 record level 8 would be 1 x 0, and the
        // clamp makes it one texel.
        for (u32 l = 0; l < levels; ++l)
            frame.push_back(filled(std::max(1u, u32(w) >> l) * std::max(1u, u32(h) >> l), colour));
        recipe.frames.push_back(frame);
    }
    return recipe;
}

gpu::Format levelFormat(TextureRecord& record, u32 frame)
{
    gpu::SurfaceDesc desc = {};
    record.textureSet->textures[frame]->getLevelDesc(0, &desc);
    return desc.format;
}

class TextureTest : public RenderTest {
protected:
    // Built records live in the fixture: the renderer lists them until it goes down.
    BuiltSurface& build(const resbuild::SurfaceDescription& recipe)
    {
        // The vector holds pointers, so growing it moves only those; references handed out
        // earlier, and record addresses in the live list, stay valid across further calls.
        built.push_back(std::make_unique<BuiltSurface>(recipe));
        return *built.back();
    }
    std::vector<std::unique_ptr<BuiltSurface>> built;

    // Releases the group's file: the live list loses the removed entries of its records and keeps
    // none that points into the freed data, then the group goes.
    void releaseWithItsTextures(ResourceGroup* group, const char* file,
                                std::vector<const TextureRecord*> records, std::size_t removed)
    {
        // Taken before the release, as the count is checked as a difference. The records'
        // addresses are only compared afterwards and not followed, since their memory went with
        // the file.
        const std::size_t live = liveTextures().size();
        ASSERT_TRUE(group->releaseFile(file, kReleaseForce));
        EXPECT_EQ(liveTextures().size(), live - removed);
        for (const TextureRecord* entry : liveTextures())
            EXPECT_EQ(std::count(records.begin(), records.end(), entry), 0)
                << "the list points into freed resource data";
        destroyResourceGroup(group);
        releaseAllRenderTargets(); // walks the list: under the sanitizer a stale entry shows here
        EXPECT_TRUE(liveTextures().empty());
    }

    // A quad over the whole target showing stage 0's texture, colour and alpha as they are.
    u32 drawTextured(TextureRecord& record, f32 frame = 0.0f)
    {
        const f32 w = f32(g_currentTarget.width), h = f32(g_currentTarget.height);
        setOrtho(0, w, 0, h, 1, -1);
        Matrix44 identity;
        mat44Identity(identity);
        setWorld(identity);
        setView(identity);
        Material material = {};
        material.reset();
        material.setStage(0, &record, 0, 0x1001); // point filtering
        material.stages[0].frame = frame;
        // Both operations select their first argument, the texture, so the white vertex colour has
        // no part in the result and the pixel read back can be compared with the recipe's colour.
        material.stages[0].colourArg1 = kArgTexture;
        material.stages[0].colourOp = kOpSelectArg1;
        material.stages[0].alphaArg1 = kArgTexture;
        material.stages[0].alphaOp = kOpSelectArg1;
        material.stageCount = 1;
        material.setLayerCount(1);
        material.alphaFunc = 0;
        material.flags = kMaterialDepthAlways | kMaterialCullNone;
        material.bind(false);
        const BatchVertex vertices[4] = {
            {{0, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 1}, {0, 0}},
            {{w, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 1}, {0, 0}},
            {{0, h, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0}, {0, 0}},
            {{w, h, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 0}, {0, 0}},
        };
        const u16 indices[6] = {0, 1, 2, 2, 1, 3};
        drawPrimitive(6, indices, 4, vertices, 0, 4, false);
        // The material is local, so its binding is given up before the return; the centre pixel is
        // then read, which is enough for a frame of one solid colour.
        material.destroyBinding();
        return targetPixel(int(w / 2), int(h / 2));
    }
};

} // namespace

TEST_F(TextureTest, LoadTimeCompressionFollowsTheAlphaScan)
{
    BuiltSurface& opaque = build(argbDesc(8, 8, {0xFF2080C0}));
    resbuild::SurfaceDescription recipe = argbDesc(8, 8, {0xFF2080C0, 0xFF2080C0});
    // Texel 5 starts at byte 20 and its alpha is the fourth byte, 23. That single 0xFE moves the
    // whole of frame 1 to DXT3, while frame 0 keeps DXT1: the choice is made per frame.
    recipe.frames[1][0][4 * 5 + 3] = 0xFE; // one texel of frame 1 not quite opaque
    BuiltSurface& mixed = build(recipe);
    ASSERT_TRUE(textureRecordFits(opaque.record(), opaque.size));
    createTexturesAtLoad(opaque.record());
    createTexturesAtLoad(mixed.record());
    ASSERT_TRUE(opaque.record().hasSet());
    EXPECT_EQ(levelFormat(opaque.record(), 0), gpu::FMT_DXT1);
    EXPECT_EQ(levelFormat(mixed.record(), 0), gpu::FMT_DXT1);
    EXPECT_EQ(levelFormat(mixed.record(), 1), gpu::FMT_DXT3);
    ASSERT_TRUE(beginFrame());
    // Block endpoints keep 5, 6 and 5 bits of a colour, so an exact match cannot be expected: blue
    // 0xC0 (192) rounds to 23 of 31, or 189. The tolerance of 8 covers that.
    EXPECT_TRUE(colourNear(drawTextured(opaque.record()), 0xFF2080C0, 8));
    EXPECT_TRUE(colourNear(drawTextured(mixed.record(), 1.0f) & 0x00FFFFFF, 0x002080C0, 8));
    endFrame();
    releaseAllRenderTargets();
    // Released, a 32-bit record comes back uncompressed on its next use.
    ASSERT_TRUE(beginFrame());
    EXPECT_TRUE(colourNear(drawTextured(opaque.record()), 0xFF2080C0, 1));
    endFrame();
    EXPECT_EQ(levelFormat(opaque.record(), 0), gpu::FMT_A8R8G8B8);
}

TEST_F(TextureTest, MipLevelsOfAWideRecord)
{
    // The longer side sets the level count: 256 halves to 1 in eight steps, which with the full
    // size gives nine levels. The height reaches 1 at level 6 and stays there for the last two.
    BuiltSurface& surface = build(argbDesc(256, 64, {0xFFFFFFFF}, 9));
    ASSERT_TRUE(textureRecordFits(surface.record(), surface.size));
    ASSERT_TRUE(createTexture(surface.record()));
    gpu::Texture* texture = surface.record().textureSet->textures[0];
    ASSERT_EQ(texture->levelCount(), 9u);
    const u32 expected[9][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4},
                                {8, 2},    {4, 1},    {2, 1},   {1, 1}};
    for (u32 l = 0; l < 9; ++l) {
        gpu::SurfaceDesc desc = {};
        texture->getLevelDesc(l, &desc);
        EXPECT_EQ(desc.width, expected[l][0]) << l;
        EXPECT_EQ(desc.height, expected[l][1]) << l;
    }
}

TEST_F(TextureTest, FramesStandInTheLiveListOnceEachAndWrap)
{
    BuiltSurface& surface = build(argbDesc(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}));
    TextureRecord& record = surface.record();
    ASSERT_TRUE(createTexture(record));
    EXPECT_EQ(std::count(liveTextures().begin(), liveTextures().end(), &record), 4);
    const TextureSet* set = record.textureSet.get();
    // Frame numbers are floored and then wrapped into 0 to 3: -0.5 becomes -1 and so 3, 7.9
    // becomes 7 and so 3, 5 gives 1 and -4 gives 0. Cutting the fraction off towards zero would
    // turn -0.5 into frame 0.
    EXPECT_EQ(frameTexture(record, -0.5f), set->textures[3]);
    EXPECT_EQ(frameTexture(record, 7.9f), set->textures[3]);
    EXPECT_EQ(frameTexture(record, 5.0f), set->textures[1]);
    EXPECT_EQ(frameTexture(record, -4.0f), set->textures[0]);
    ASSERT_TRUE(beginFrame());
    EXPECT_TRUE(colourNear(drawTextured(record, 2.0f), 0xFF0000FF));
    EXPECT_TRUE(colourNear(drawTextured(record, -1.0f), 0xFFFFFFFF));
    endFrame();
    releaseAllRenderTargets();
    EXPECT_FALSE(record.hasSet());
    EXPECT_TRUE(liveTextures().empty());
}

TEST_F(TextureTest, ReleasingTheFileFreesItsTexturesAndTakesThemOffTheLiveList)
{
    TempDir folder;
    resbuild::ResourceFileWriter writer;
    writer.add("textures/one", makeResourceTag("surf"), resbuild::writeSurface(argbDesc(4, 4, {0xFF00FF00})));
    writer.add("textures/two", makeResourceTag("surf"),
               resbuild::writeSurface(argbDesc(4, 4, {0xFFFF0000, 0xFF0000FF})));
    writeResourceFile("pictures.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 8);
    ASSERT_NE(group->load("pictures.res", false, true), nullptr);
    auto* one = static_cast<TextureRecord*>(ResourceManager::find("textures/one", makeResourceTag("surf")));
    auto* two = static_cast<TextureRecord*>(ResourceManager::find("textures/two", makeResourceTag("surf")));
    ASSERT_TRUE(one && two);
    ASSERT_TRUE(one->hasSet() && two->hasSet()); // 32-bit records are made as their file loads
    const std::size_t live = liveTextures().size();
    ASSERT_GE(live, 3u); // a record stands once per frame
    releaseWithItsTextures(group, "pictures.res", {one, two}, 3);
}

// Records embedded in surface shaders and level models get their textures on first use; they
// leave the live list with their file as 'surf' records do.
TEST_F(TextureTest, EmbeddedTexturesLeaveTheLiveListWithTheirFile)
{
    TempDir folder;
    const f32 grey[3] = {0.5f, 0.5f, 0.5f};
    resbuild::SurfaceShaderDesc recipe = resbuild::flatShaderDesc(0, grey);
    recipe.layers.resize(1);
    // The same embedded texture is written twice, once inside the shader resource and once inside
    // the level model's shader bytes, so the file holds two separate records.
    recipe.layers[0].embedded = true;
    recipe.layers[0].texture = argbDesc(2, 2, {0xFF00FF00});
    resbuild::LevelDescription level;
    level.cells.resize(1);
    level.models.push_back(
        rendertest::quadModel(0, 0, 1, 1, 0, 0xFF000000, resbuild::surfaceShaderBytes(recipe)));
    level.meshes.push_back(rendertest::meshOf(0, {0}));
    resbuild::ResourceFileWriter writer;
    writer.add("mat/embedded", makeResourceTag("gshd"), resbuild::writeSurfaceShader(recipe));
    writer.add("levels/embedded", makeResourceTag("levl"), resbuild::writeLevel(level));
    writeResourceFile("embedded.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 8);
    ASSERT_NE(group->load("embedded.res", false, true), nullptr);
    const auto* shader =
        static_cast<const SurfaceShader*>(ResourceManager::find("mat/embedded", makeResourceTag("gshd")));
    const auto* record =
        static_cast<const LevelRecord*>(ResourceManager::find("levels/embedded", makeResourceTag("levl")));
    ASSERT_TRUE(shader && record);
    TextureRecord* inShader = layerTexture(shader->layer(0));
    TextureRecord* inLevel =
        layerTexture(record->meshes()[0].lods.get()[0].model.get()->shader.get()->layer(0));
    ASSERT_TRUE(inShader && inLevel);
    // Loading leaves these two without textures, so they are made by hand here; without that the
    // release would have no entries of theirs to remove.
    ASSERT_TRUE(createTexture(*inShader));
    ASSERT_TRUE(createTexture(*inLevel));
    releaseWithItsTextures(group, "embedded.res", {inShader, inLevel}, 2);
}

// Node graphs' shader records embed texture records anywhere in the graph: its unload lets go of
// every listed record inside its bytes, each frame's entry, and of no other.
TEST_F(TextureTest, ForgettingARangeTakesOnlyTheRecordsInsideIt)
{
    BuiltSurface& inside = build(argbDesc(2, 2, {0xFF00FF00, 0xFF0000FF}));
    BuiltSurface& outside = build(argbDesc(2, 2, {0xFFFF0000}));
    ASSERT_TRUE(createTexture(inside.record()));
    ASSERT_TRUE(createTexture(outside.record()));
    const std::size_t live = liveTextures().size();
    // The range is given as a start and a size in bytes, and the inside record lies at its start.
    // Its two frames account for the two entries lost, and its texture set goes with them.
    forgetTexturesWithin(inside.words.data(), inside.size);
    EXPECT_EQ(liveTextures().size(), live - 2);
    EXPECT_EQ(std::count(liveTextures().begin(), liveTextures().end(), &inside.record()), 0);
    EXPECT_FALSE(inside.record().hasSet());
    EXPECT_EQ(std::count(liveTextures().begin(), liveTextures().end(), &outside.record()), 1);
    EXPECT_TRUE(outside.record().hasSet());
    forgetTexturesWithin(outside.words.data(), 0); // an empty range takes nothing
    EXPECT_TRUE(outside.record().hasSet());
    releaseAllRenderTargets();
}

TEST_F(TextureTest, BlockAndPaletteRecordsAreMadeOnFirstUse)
{
    // Blocks as stored: one opaque 4 x 4 block of a single colour.
    std::vector<u8> block;
    const std::vector<u8> texels = filled(16, 0xFF30A050);
    // The stride is in bytes, 4 texels of 4 bytes each, and false asks for a block without alpha,
    // the 8-byte form that kTexelDxt1 names.
    compressTexels(texels.data(), 4, 4, 16, false, block);
    resbuild::SurfaceDescription blocks;
    blocks.kind = kTexelDxt1;
    blocks.width = blocks.height = 4;
    blocks.frames = {{block}};
    BuiltSurface& dxt = build(blocks);
    ASSERT_TRUE(textureRecordFits(dxt.record(), dxt.size));

    resbuild::SurfaceDescription indexed;
    indexed.kind = kTexelPalette8;
    indexed.width = indexed.height = 2;
    indexed.frames = {{{7, 7, 7, 7}}};
    indexed.palette.assign(256, 0);
    indexed.palette[7] = 0xFF4080C0; // R 0xC0, G 0x80, B 0x40, A 0xFF
    BuiltSurface& palette = build(indexed);
    ASSERT_TRUE(textureRecordFits(palette.record(), palette.size));

    ASSERT_TRUE(beginFrame());
    EXPECT_TRUE(colourNear(drawTextured(dxt.record()), 0xFF30A050, 8));
    // A palette entry holds red in its low byte, the reverse of the ARGB words used elsewhere
    // here: 0xFF4080C0 gives red 0xC0 and blue 0x40, so it reads back as 0xFFC08040.
    EXPECT_TRUE(colourNear(drawTextured(palette.record()), 0xFFC08040));
    endFrame();
    EXPECT_EQ(levelFormat(dxt.record(), 0), gpu::FMT_DXT1);
}

TEST_F(TextureTest, RecordsReachingOutsideTheirResourceAreRefused)
{
    BuiltSurface& surface = build(argbDesc(4, 4, {0xFFFFFFFF}));
    EXPECT_TRUE(textureRecordFits(surface.record(), surface.size));
    EXPECT_FALSE(textureRecordFits(surface.record(), surface.size - 4));
    surface.record().level0.offset = 0x100000;
    EXPECT_FALSE(textureRecordFits(surface.record(), surface.size));

    BuiltSurface& palette = build(blankPaletteDesc());
    EXPECT_TRUE(textureRecordFits(palette.record(), palette.size));
    EXPECT_FALSE(textureRecordFits(palette.record(), palette.size - 8)); // entries cut short
    palette.record().palette.offset = 1;
    EXPECT_FALSE(textureRecordFits(palette.record(), palette.size));

    BuiltSurface& unknown = build(argbDesc(1, 1, {0}));
    unknown.record().kind = 0x30;
    EXPECT_FALSE(textureRecordFits(unknown.record(), unknown.size));

    // The name is written last: a size that cuts off its terminator leaves it unterminated.
    resbuild::SurfaceDescription namedDesc = argbDesc(2, 2, {0xFF00FF00});
    namedDesc.name = "characters/knight/var_cloak";
    BuiltSurface& named = build(namedDesc);
    EXPECT_STREQ(named.record().name.get(), "characters/knight/var_cloak");
    // Distance from the record's start to the name, plus its 27 characters and the terminator.
    // That is the smallest size that holds the name, so nameEnd passes and one byte less fails.
    const u32 nameEnd = u32(named.record().name.get() - reinterpret_cast<const char*>(&named.record())) +
                        u32(namedDesc.name.size()) + 1;
    u64 extent = 0;
    EXPECT_TRUE(textureRecordFits(named.record(), nameEnd, &extent));
    EXPECT_EQ(extent, nameEnd);
    EXPECT_FALSE(textureRecordFits(named.record(), nameEnd - 1));
    // Offsets count from their own field: the name's stands at byte 4, so -8 leads to byte -4.
    named.record().name.offset = -8; // before the record
    EXPECT_FALSE(textureRecordFits(named.record(), named.size));
    named.record().name.offset = RelPtr<const char>::kNone;
    EXPECT_TRUE(textureRecordFits(named.record(), named.size));

    // No frames still has its name checked.
    BuiltSurface& empty = build(resbuild::SurfaceDescription{});
    ASSERT_TRUE(textureRecordFits(empty.record(), empty.size));
    empty.record().name.offset = 0x1000;
    EXPECT_FALSE(textureRecordFits(empty.record(), empty.size));
}

// Records that fit their resource but that the engine could not use where they lie: each is
// refused as its file loads rather than at its first draw.
struct UnusableRecord {
    const char* what;
    // Gets a record that has just passed the fit check and changes one field of it, so the refusal
    // can only come from that field.
    void (*damage)(TextureRecord& record);
};

const UnusableRecord kUnusableRecords[] = {
    {"a texture-set slot that is not 0", [](TextureRecord& r) { r.textureSet.value = 0x7365; }},
    {"no width", [](TextureRecord& r) { r.width = 0; }},
    {"no height", [](TextureRecord& r) { r.height = 0; }},
    {"a side past the device's largest", [](TextureRecord& r) { r.height = u16(gpu::kMaxTextureSide + 1); }},
    {"more levels than the sides halve into", [](TextureRecord& r) { r.width = 1; }}, // 2 x 1 has two
};

TEST_F(TextureTest, RecordsTheEngineCouldNotUseAreRefused)
{
    for (const UnusableRecord& unusable : kUnusableRecords) {
        // Two levels are just right for 2 x 1. With the width cut to 1 the record is 1 x 1, which
        // has a single level, and the second becomes one too many.
        BuiltSurface& surface = build(argbDesc(2, 1, {0xFFFFFFFF}, 2));
        // Offsets of kNone take the texel range check out of play: a height past the limit would
        // otherwise be refused for running out of texels, and the size rule would go untested.
        for (int level = 0; level < 2; ++level) // no texels that the sides would be measured by
            surface.record().levelTable()[level].offset = RelPtr<u8>::kNone;
        ASSERT_TRUE(textureRecordFits(surface.record(), surface.size));
        unusable.damage(surface.record());
        EXPECT_FALSE(textureRecordFits(surface.record(), surface.size)) << unusable.what;
    }
    // The palette block holds a self-relative word, read where it lies.
    BuiltSurface& palette = build(blankPaletteDesc());
    ASSERT_TRUE(textureRecordFits(palette.record(), palette.size));
    u8* block = const_cast<u8*>(palette.record().palette.get());
    const u8* entries = reinterpret_cast<const RelPtr<u8>*>(block)->get();
    palette.record().palette.offset -= 1; // a byte earlier, still naming the entries from there
    // Measured from the new start the entries are one byte further on: a word of 4 becomes 5.
    // Block and entries then both lie inside the resource, which leaves the alignment as the only
    // reason to refuse.
    const s32 fromThere = s32(entries - (block - 1));
    // memcpy, since block - 1 is not a multiple of 4 and cannot be written through an s32 pointer.
    // It replaces the byte before the block and the first three bytes of the old word.
    std::memcpy(block - 1, &fromThere, sizeof fromThere);
    EXPECT_FALSE(textureRecordFits(palette.record(), palette.size)) << "a palette block off its boundary";
}

TEST(TextureDeathTest, ASetSlotInTheFileEndsItsLoad)
{
    TempDir dir;
    resbuild::ResourceData data = resbuild::writeSurface(argbDesc(2, 2, {0xFF00FF00}));
    data.setU32(0, 0x7365); // the texture-set slot, which the renderer would follow as an address
    resbuild::ResourceFileWriter writer;
    writer.add("textures/slot", makeResourceTag("surf"), data);
    writeResourceFile("slot.res", writer);
    EXPECT_EXIT(loadResourceFile("slot.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"slot.res\" failed: 'surf' resource: its texture-set slot is not 0");
}

TEST_F(TextureTest, ReleasingAFileFreesTheTexturesOfItsShadersEmbeddedRecords)
{
    TempDir folder;
    resbuild::ResourceFileWriter writer;
    writer.add("shaders/glass", makeResourceTag("gshd"),
               resbuild::writeSurfaceShader(plainDesc(1, {0xFF00FF00})));
    writeResourceFile("shaders.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 8);
    ASSERT_NE(group->load("shaders.res", false, true), nullptr);
    auto* shader =
        static_cast<SurfaceShader*>(ResourceManager::find("shaders/glass", makeResourceTag("gshd")));
    ASSERT_NE(shader, nullptr);
    TextureRecord* embedded = layerTexture(shader->layer(0));
    ASSERT_NE(embedded, nullptr);
    // Puts the record in the live list, which the next line confirms; without it the search after
    // the release would come up empty whether or not the release did its part.
    ASSERT_TRUE(createTexture(*embedded)); // made on first use, as a material stage makes it
    ASSERT_NE(std::find(liveTextures().begin(), liveTextures().end(), embedded), liveTextures().end());

    ASSERT_TRUE(group->releaseFile("shaders.res", kReleaseForce));
    EXPECT_EQ(std::find(liveTextures().begin(), liveTextures().end(), embedded), liveTextures().end())
        << "the list points into freed resource data";
    destroyResourceGroup(group);
    releaseAllRenderTargets(); // walks the list: under the sanitizer a stale entry shows here
}

namespace {

// Words of a 'surf' record its load hook holds the file to; each case damages one of a 4 x 4
// record with two levels, or of a 2 x 2 palette record, in the built file, and names the refusal
// it expects.
struct SurfDamage {
    const char* name;
    bool palette;
    // Gets the record's first byte within the built file, so the offsets in the table count from
    // the record and not from the file.
    void (*damage)(u8* record);
    const char* reason;
};

void putU32(u8* at, u32 value)
{
    std::memcpy(at, &value, 4);
}

// Single bytes are enough for the 16-bit sides, stored low byte first: clearing 0x0C turns a width
// of 4 into 0, and 0x41 at 0x0D makes it 0x4104, or 16644. Four levels are one too many for 4 x 4,
// whose sides go 4, 2, 1. With 200 frames of two levels the table needs 400 offsets of 4 bytes,
// 1600 in all, far more than the record holds. Offsets count from their own field, so -64 at 0x1C
// leads to byte -36.
const SurfDamage kSurfDamages[] = {
    {"slot holding an address", false, [](u8* r) { putU32(r, 0x00100000); }, "its texture-set slot is not 0"},
    {"slot holding one", false, [](u8* r) { putU32(r, 1); }, "its texture-set slot is not 0"},
    {"unknown kind", false, [](u8* r) { r[0x08] = 0x30; }, "an unknown texel kind"},
    {"zero width", false, [](u8* r) { r[0x0C] = 0; }, "a width or height of 0"},
    {"zero height", false, [](u8* r) { r[0x0E] = 0; }, "a width or height of 0"},
    {"side past the largest", false, [](u8* r) { r[0x0D] = 0x41; }, "a side larger than the device makes"},
    {"levels past one texel", false, [](u8* r) { r[0x0B] = 4; }, "more mip levels than its size has"},
    {"frames past the table", false, [](u8* r) { r[0x09] = 200; },
     "its level table lies outside the resource"},
    {"faces past the table", false, [](u8* r) { r[0x0A] = 90; }, "its level table lies outside the resource"},
    {"name past the end", false, [](u8* r) { putU32(r + 0x04, 0x100000); },
     "its name lies outside the resource"},
    {"name before the start", false, [](u8* r) { putU32(r + 0x04, u32(-64)); },
     "its name lies outside the resource"},
    {"texels past the end", false, [](u8* r) { putU32(r + 0x18, 0x100000); },
     "its texels lie outside the resource"},
    {"texels before the start", false, [](u8* r) { putU32(r + 0x1C, u32(-64)); },
     "its texels lie outside the resource"},
    {"no palette", true, [](u8* r) { putU32(r + 0x14, 1); }, "its palette lies outside the resource"},
    {"palette entries outside", true,
     [](u8* r) {
         // The word at 0x14 leads to the palette block, and the block's own first word leads to
         // the entries. Only that second word is damaged, so the block is still inside and the
         // check has to follow both steps.
         s32 block;
         std::memcpy(&block, r + 0x14, 4);
         putU32(r + 0x14 + block, 0x100000);
     },
     "its palette lies outside the resource"},
};

} // namespace

class SurfRecordDeathTest : public testing::TestWithParam<SurfDamage> {};

TEST_P(SurfRecordDeathTest, EndsTheLoadNamingTheFile)
{
    TempDir folder;
    resbuild::SurfaceDescription recipe = argbDesc(4, 4, {0xFF102030}, 2);
    if (GetParam().palette) {
        recipe = {};
        recipe.kind = kTexelPalette8;
        recipe.width = recipe.height = 2;
        recipe.frames = {{{0, 1, 2, 3}}};
        recipe.palette.assign(256, 0xFF000000);
    }
    resbuild::ResourceFileWriter writer;
    writer.add("textures/bad", makeResourceTag("surf"), resbuild::writeSurface(recipe));
    resbuild::ResourceFileLayout layout;
    std::vector<u8> file = writer.build(&layout);
    // The only resource added has index 0. The damage is done after the file is built, so the
    // writer has no chance to refuse or correct it.
    GetParam().damage(file.data() + layout.mainOffset + layout.resourceOffsets[0]);
    writeResourceBytes("bad.res", file);
    // The reason closes the pattern, so a case refused by a different check than the one it aims
    // at fails even though the exit code is the same.
    EXPECT_EXIT(loadResourceFile("bad.res", 0, true, nullptr), testing::ExitedWithCode(3),
                std::string("load of \"bad.res\" failed: 'surf' resource: ") + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Words, SurfRecordDeathTest, testing::ValuesIn(kSurfDamages), caseNameOf<SurfDamage>);

TEST(TextureCompressTest, BlocksDecodeNearTheirTexels)
{
    std::vector<u32> colours(16);
    // 7 leaves 1 on division by 3, so the second test picks i = 0, 3, 6, 9, 12 and 15. The block
    // thus holds two colours, which a block's two endpoints can carry, and alpha splits it into an
    // opaque first half and a second half of 0x30.
    for (u32 i = 0; i < 16; ++i)
        colours[i] = (i < 8 ? 0xFF000000u : 0x30000000u) | ((i * 7) % 3 == 0 ? 0x20E040u : 0xC04080u);
    const std::vector<u8> texels = resbuild::argbTexels(colours);
    std::vector<u8> opaque, alpha;
    compressTexels(texels.data(), 4, 4, 16, false, opaque);
    compressTexels(texels.data(), 4, 4, 16, true, alpha);
    ASSERT_EQ(opaque.size(), 8u);
    ASSERT_EQ(alpha.size(), 16u);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_TRUE(colourNear(decodeBlockTexel(opaque.data(), false, i % 4, i / 4) & 0xFFFFFF,
                               colours[i] & 0xFFFFFF, 8));
        // Alpha is compared too: four bits store 0x30 as 3 of 15, which comes back as 0x33, within
        // the tolerance.
        EXPECT_TRUE(colourNear(decodeBlockTexel(alpha.data(), true, i % 4, i / 4), colours[i], 8));
    }
    // A 2 x 1 level still takes one whole block.
    compressTexels(texels.data(), 2, 1, 8, false, opaque);
    // opaque held 8 bytes already, so 8 here also shows that a call replaces its output and does
    // not add to it.
    EXPECT_EQ(opaque.size(), 8u);
}
