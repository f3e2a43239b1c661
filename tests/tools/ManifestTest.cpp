/*
 * Takes Lua manifests through the whole path from text to loaded resources and compares the
 * records with what the manifest said. A test writes its manifest and any side files into a
 * temporary folder, the reader fills a file writer, and the built bytes are loaded into an image
 * whose resources are then found by name and type. The pointers found that way lead into the
 * image, so the LoadedImage has to outlive their use. Manifests with mistakes stop at the reader,
 * and the tests look for a telling part of its error text.
 */
#include "tools/resbuild/Manifest.h"

#include "core/DataTable.h"
#include "core/ResourceImage.h"
#include "render/Device.h"
#include "render/SurfaceShader.h"
#include "scene/draw/LevelRecord.h"
#include "script/ScriptResource.h"
#include "tests/support/TempDir.h"
#include "tests/tools/LoadedImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// The manifest argument is the path of a file, not Lua text, and it also serves as the name of the
// loaded image. On a refused manifest the function returns before the load, so `loaded` keeps its
// empty image and `error` holds the reason.
bool buildAndLoad(const std::string& manifest, LoadedImage& loaded, std::string& error)
{
    resbuild::ResourceFileWriter writer;
    if (!resbuild::readManifest(manifest, writer, error))
        return false;
    loaded.load(writer.build(), manifest.c_str());
    return true;
}

TEST(ResbuildManifest, BuildsTablesAndFilesTheLoaderReads)
{
    TempDir dir;
    writeWholeFile(dir.file("notes.txt"), "castle notes");
    writeWholeFile(dir.file("data.lua"), R"(
        return {
            { name = "tables/Moves", type = "tabl", columns = { "name", "speed", "anim" },
              rows = { { "walk", 1.5, "step" }, { "run", nil, "dash" } } },
            { name = "docs/notes", type = "raw", file = "notes.txt" },
            { name = "docs/hello", type = "raw ", text = "hi" },
            { name = "gone", type = "surf", missing = true },
        })");
    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(buildAndLoad(dir.file("data.lua"), loaded, error)) << error;

    // The manifest spells the name tables/Moves and the lookup asks for tables/moves, so a
    // difference in letter case must not hide a resource.
    const auto* table = static_cast<const DataTable*>(loaded.find("tables/moves", makeResourceTag("tabl")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getNumber(table->findRow("walk"), table->findColumn("speed"), 0.0f), 1.5f);
    // Rows and columns count from 0, so this is the speed of "run", given as nil. The hole must
    // not shift what follows it: "dash" stays in column 2.
    EXPECT_TRUE(table->isEmpty(1, 1));
    EXPECT_STREQ(table->getString(1, 2), "dash");

    // The manifest gives the type as "raw", three letters, and the resource is found under the
    // four-character tag "raw ", so a short type is filled up with a space.
    const auto* notes = static_cast<const char*>(loaded.find("docs/notes", makeResourceTag("raw ")));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(std::string(notes, 12), "castle notes");
    EXPECT_EQ(std::string(static_cast<const char*>(loaded.find("docs/hello", makeResourceTag("raw "))), 2),
              "hi");
    // The null shows that no data can be had for the entry. It does not tell whether the entry is
    // in the directory, because find() gives null for an absent name, another type and an entry
    // without data alike.
    EXPECT_EQ(loaded.find("gone", makeResourceTag("surf")), nullptr);
}

// With `chunk`, the bytes of an entry without a writer sit behind the script resource's header
// words, the layout the game's 'raw ' resources are checked against.
TEST(ResbuildManifest, ChunkEntriesTakeTheScriptResourceLayout)
{
    TempDir dir;
    writeWholeFile(dir.file("shader.fx"), "void main() {}");
    writeWholeFile(dir.file("data.lua"), R"(
        return {
            { name = "system/dx9Shaders/shader_full", type = "raw ", file = "shader.fx", chunk = true },
            { name = "docs/note", type = "note", text = "plain", chunk = false },
        })");
    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(buildAndLoad(dir.file("data.lua"), loaded, error)) << error;
    const void* raw = loaded.find("system/dx9Shaders/shader_full", makeResourceTag("raw "));
    ASSERT_NE(raw, nullptr);
    // The length comes from the header words in front of the text, so this checks the header as
    // well as the bytes. The 'note' entry below has no header: its text starts at the first byte
    // of the resource.
    const ScriptChunk chunk = scriptChunkAt(raw);
    EXPECT_EQ(std::string(chunk.bytes, chunk.size), "void main() {}");
    const auto* note = static_cast<const char*>(loaded.find("docs/note", makeResourceTag("note")));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(std::string(note, 5), "plain");
}

// Included files are named from the manifest's folder, wherever the manifest is read from, and
// share entries and helper functions with it.
TEST(ResbuildManifest, IncludesFilesOfItsFolder)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("data/parts"));
    writeWholeFile(dir.file("data/parts/helpers.lua"), R"(
        return { note = function(name, text) return { name = name, type = "raw ", text = text } end })");
    // This file lies in data/parts itself and still asks for "parts/helpers.lua". The path is
    // taken from data, where main.lua is, and not from the folder of the including file.
    writeWholeFile(dir.file("data/parts/entries.lua"), R"(
        local helpers = include("parts/helpers.lua")
        return { helpers.note("docs/first", "one") })");
    writeWholeFile(dir.file("data/main.lua"), R"(
        local helpers = include("parts/helpers.lua")
        local entries = include("parts/entries.lua")
        entries[#entries + 1] = helpers.note("docs/second", "two")
        return entries)");
    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(buildAndLoad(dir.file("data/main.lua"), loaded, error)) << error;
    // Both pairs deduce to two const char pointers although the literals differ in length, which
    // lets them share one initializer list.
    for (const auto& [name, text] : {std::pair{"docs/first", "one"}, std::pair{"docs/second", "two"}}) {
        const auto* bytes = static_cast<const char*>(loaded.find(name, makeResourceTag("raw ")));
        ASSERT_NE(bytes, nullptr) << name;
        EXPECT_EQ(std::string(bytes, 3), text);
    }
}

TEST(ResbuildManifest, ReportsWhatIsWrongWithAnEntry)
{
    TempDir dir;
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"return { { name = 'a', type = 'raw ', file = 'absent.bin' } }", "cannot read"},
        {"return { { type = 'raw ', text = 'x' } }", "needs a `name` and a `type`"},
        {"return { { name = 'a', type = 'tabl' } }", "needs a `columns` list"},
        {"return 5", "must return a table of entries"},
        {"return { 'x' }", "entry 1 is not a table"},
        {"return { { name = 'a', type = 'raw ', text = io.open('x') } }", "io"},
        {"return include('absent.lua')", "absent.lua"},
    };
    // A new writer for each case keeps entries accepted before a failure out of the next one. The
    // message is searched for as a part of the error, so the reader may put the entry or the file
    // in front of it.
    for (const auto& c : cases) {
        writeWholeFile(dir.file("bad.lua"), c.source);
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error)) << c.source;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace

TEST(ResbuildManifest, BuildsSurfaceRecords)
{
    TempDir dir;
    writeWholeFile(dir.file("surf.lua"), R"(
        return {
            { name = "ui/dot", type = "surf", width = 2, height = 1,
              frames = { { { 0xFFFF0000, 0x800000FF } }, { { 0xFF00FF00, 0xFF00FF00 } } } },
            { name = "ui/indexed", type = "surf", kind = 0x15, width = 2, height = 2,
              frames = { { { 0, 1, 1, 0 } } }, palette = { 0xFF000000, 0xFF0000FF } },
        })");
    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(buildAndLoad(dir.file("surf.lua"), loaded, error)) << error;
    // Lays out the start of a surface resource by hand, so the order and the widths of the fields
    // are what is being tested: kind stands at byte 8, width at 12, rowLength at 16. The level
    // table has two places because ui/dot has two frames of one level.
    struct Record {
        u32 slot, unused;
        u8 kind, frames, faces, levels;
        u16 width, height;
        u32 rowLength;
        RelPtr<u8> palette;
        RelPtr<u8> levelTable[2];
    };
    const auto* dot = static_cast<const Record*>(loaded.find("ui/dot", makeResourceTag("surf")));
    ASSERT_NE(dot, nullptr);
    // ui/dot names no kind, so 0x13 is the default; its texels take four bytes and it needs no
    // palette.
    EXPECT_EQ(dot->kind, 0x13);
    EXPECT_EQ(dot->frames, 2);
    EXPECT_EQ(dot->width, 2);
    EXPECT_TRUE(dot->palette.isNone());
    u32 texels[2];
    std::memcpy(texels, dot->levelTable[0].get(), 8);
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    EXPECT_EQ(texels[1], 0x800000FFu);
    // The second frame's pixels have their own table entry. Four bytes are copied, one texel, so
    // texels[1] still holds the value from the first frame.
    std::memcpy(texels, dot->levelTable[1].get(), 4);
    EXPECT_EQ(texels[0], 0xFF00FF00u);

    const auto* indexed = static_cast<const Record*>(loaded.find("ui/indexed", makeResourceTag("surf")));
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->levelTable[0].get()[1], 1);
    // The palette is reached in two steps: the record points to a block, and the block begins with
    // a pointer to the colours. Colour 1 then lies 4 bytes in and must be 0xFF0000FF.
    const auto* block = reinterpret_cast<const RelPtr<u8>*>(indexed->palette.get());
    u32 entry;
    std::memcpy(&entry, block->get() + 4, 4);
    EXPECT_EQ(entry, 0xFF0000FFu);

    writeWholeFile(dir.file("bad.lua"), R"(return { { name = "x", type = "surf", kind = 3, frames = {} } })");
    resbuild::ResourceFileWriter writer;
    EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error));
}

TEST(ResbuildManifest, BuildsLevelsWithPlacedMeshes)
{
    TempDir dir;
    // Two ways of counting meet in this manifest. Cells are numbered from 0, so sky cell 1 is the
    // second cell and the mesh stands in the first, while an lod's `model = 1` means the first
    // model of the list.
    writeWholeFile(dir.file("level.lua"), R"(
        return { { name = "levels/yard", type = "levl", sky = { cell = 1, origin = { 0, 0, 500 } },
                   cells = { { name = "yard", fog = { 10, 90 } }, { name = "sky", colour = { 0.5, 0.6, 0.7, 1 } } },
                   models = { { shader = { shaderType = 3, colour = { 0, 1, 0 }, flags = 1,
                                           layers = { { texture = "tex/stone" }, { texture = "tex/moss", scale = 4 } } },
                                colour = 0xFF8040C1, uvs = { { 0, 0 }, { 1, 0.5 }, { 0, 1 } },
                                normals = { { 0, -1, 0 }, { 0.6, 0, 0.8 }, { 0, 0, 1 } },
                                vertices = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 3, 1 } }, indices = { 0, 1, 2 } } },
                   meshes = { { cells = { 0 }, lods = { { model = 1, distance = 300 } }, position = { 5, 6, 7 } } } } })");
    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(buildAndLoad(dir.file("level.lua"), loaded, error)) << error;
    const auto* level = static_cast<const LevelRecord*>(loaded.find("levels/yard", makeResourceTag("levl")));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->skyCellId, 1);
    EXPECT_EQ(level->skyOrigin[2], 500.0f);
    EXPECT_EQ(cellFog(level->definition()->cells()[0]).end, 90.0f);
    ASSERT_EQ(level->levelMeshCount, 1);
    const LevelMeshRecord& mesh = level->meshes()[0];
    // The corners are stored as three minima and then three maxima. The largest values over the
    // vertices are 2, 3 and 1, so element 4 is the y maximum, 3. The mesh position of 6 in y is
    // not added, as the bounds are local.
    EXPECT_EQ(mesh.localBounds[4], 3.0f); // from the vertices
    // Without a `matrix` in the manifest just the three position values are stored, 5, 6, 7, so
    // index 2 is z and not an element of a full matrix.
    EXPECT_EQ(mesh.matrixElements.get()[2], 7.0f);
    EXPECT_EQ(mesh.lods.get()[0].maxDistance, 300.0f);
    const LevelModelRecord& model = *mesh.lods.get()[0].model.get();
    EXPECT_EQ(model.geometry.vertexCount, 3u);
    gfx::BatchVertex second;
    std::memcpy(&second, model.geometry.vertices.get() + sizeof second, sizeof second);
    // A 32-bit float keeps 24 significant bits and would round 0xFF8040C1 to 0xFF804100. The odd
    // low byte makes such a detour on the way from Lua visible.
    EXPECT_EQ(second.colour, 0xFF8040C1u) << "every bit of the colour, blue's too";
    EXPECT_EQ(second.uv0[0], 1.0f);
    EXPECT_EQ(second.uv0[1], 0.5f);
    EXPECT_EQ(second.normal[0], 0.6f);
    EXPECT_EQ(second.normal[2], 0.8f);
    ASSERT_FALSE(model.shader.isNone());
    const SurfaceShader& shader = *model.shader.get();
    EXPECT_EQ(shader.type, 3u);
    EXPECT_EQ(shader.flags, 1u);
    ASSERT_EQ(shader.layerCount, 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(shader.layer(1).textureRef.get()), "tex/moss");
    EXPECT_EQ(shader.layer(1).scale, 4.0f);

    // One vertex allows index 0 alone, so index 1 is already out of range.
    writeWholeFile(dir.file("bad.lua"), R"(
        return { { name = "l", type = "levl", cells = { {} },
                   models = { { vertices = { { 0, 0, 0 } }, indices = { 0, 1, 2 } } },
                   meshes = { { cells = { 0 }, lods = { { model = 1 } } } } } })");
    resbuild::ResourceFileWriter writer;
    EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error));
    EXPECT_NE(error.find("a model's index is not below its vertex count"), std::string::npos) << error;

    writeWholeFile(dir.file("baduvs.lua"), R"(
        return { { name = "l", type = "levl", cells = { {} },
                   models = { { vertices = { { 0, 0, 0 }, { 1, 0, 0 } }, uvs = { { 0, 0 } }, indices = { 0 } } } } })");
    EXPECT_FALSE(resbuild::readManifest(dir.file("baduvs.lua"), writer, error));
    EXPECT_NE(error.find("a model has 1 texture coordinates for 2 vertices"), std::string::npos) << error;

    writeWholeFile(dir.file("badnormals.lua"), R"(
        return { { name = "l", type = "levl", cells = { {} },
                   models = { { vertices = { { 0, 0, 0 } }, normals = { { 0, 0, 1 }, { 0, 1, 0 } }, indices = { 0 } } } } })");
    EXPECT_FALSE(resbuild::readManifest(dir.file("badnormals.lua"), writer, error));
    EXPECT_NE(error.find("a model has 2 normals for 1 vertices"), std::string::npos) << error;

    writeWholeFile(dir.file("badshader.lua"), R"(
        return { { name = "l", type = "levl", cells = { {} },
                   models = { { shader = { shaderType = 40 }, vertices = { { 0, 0, 0 } }, indices = { 0 } } } } })");
    EXPECT_FALSE(resbuild::readManifest(dir.file("badshader.lua"), writer, error));
    EXPECT_NE(error.find("a model's shader needs a `shaderType` of 0 to 28"), std::string::npos) << error;
}

TEST(ResbuildManifest, BuildsLevelTerrainsFromTheirHeightFunction)
{
    TempDir dir;
    // Both sample counts have the form 3k + 1: 7 is 3 * 2 + 1 and 4 is 3 * 1 + 1. They make 28
    // samples, so the last one has index 27.
    writeWholeFile(dir.file("level.lua"), R"(
        return { { name = "levels/yard", type = "levl", cells = { { name = "yard" } },
                   terrains = { { cells = { 0 }, origin = { -3, 10 }, spacing = 0.5, samples = { 7, 4 },
                                  heightShift = 4, height = function(x, y) return x + y / 10 end } } } })");
    LoadedImage loaded;
    std::string error;
    ASSERT_TRUE(buildAndLoad(dir.file("level.lua"), loaded, error)) << error;
    const auto* level = static_cast<const LevelRecord*>(loaded.find("levels/yard", makeResourceTag("levl")));
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->terrainCount, 1);
    // A height shift of 4 stores heights in steps of 1/16. For the last sample 1.15 * 16 is 18.4,
    // which is kept as 18.
    const HeightField& field = *level->terrains()[0].heightField.get();
    EXPECT_EQ(field.samplesPerRow, 7);
    EXPECT_EQ(field.originY, 10.0f);
    // The last sample stands at (0, 11.5): height 1.15, kept to sixteenths.
    EXPECT_EQ(field.samples.get()[27], 18);
    // At x = -3 and y = 10 the function gives -3 + 1 = -2. That is a whole number of sixteenths,
    // so the bound can be compared exactly.
    EXPECT_EQ(field.bounds[2], -2.0f) << "the lowest sample, at the origin";

    // The fields are pasted into an otherwise empty terrain of a level with one cell. 6 is not of
    // the form 3k + 1, cell 3 does not exist beside cell 0, and an error raised inside the Lua
    // height function must come back as a failed read with a message.
    const std::pair<const char*, const char*> bad[] = {
        {"samples = { 6, 4 }", "a height field's sample counts are not of the form 3k + 1"},
        {"samples = { 4, 4 }, height = function() error('no ground') end",
         "a terrain's height function failed"},
        {"samples = { 4, 4 }, cells = { 3 }", "a terrain names a cell that does not exist"},
    };
    for (const auto& [fields, reason] : bad) {
        writeWholeFile(dir.file("bad.lua"),
                       std::string(R"(return { { name = "l", type = "levl", cells = { {} },
                                                        terrains = { { )") +
                           fields + " } } } }");
        resbuild::ResourceFileWriter writer;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error)) << fields;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}
