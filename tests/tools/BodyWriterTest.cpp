/*
 * Checks the resource builder by a round trip: a Lua manifest is written to a temporary folder,
 * read into a writer, built into an image and loaded, and the records found there are compared
 * with the manifest's numbers. Triangle strips are also tested alone, by expanding a strip into
 * triangles and comparing them with the list it was made from. The refusal test stops at reading
 * the manifest and looks for the reason in the error text.
 */
#include "tools/resbuild/BodyWriter.h"

#include "body/BodyResource.h"
#include "core/ResourceImage.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/Packfile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/LoadedImage.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// The strip's non-degenerate triangles, each with the winding it draws with.
std::vector<std::array<u16, 3>> stripTriangles(const std::vector<u16>& strip)
{
    std::vector<std::array<u16, 3>> out;
    for (size_t i = 0; i + 2 < strip.size(); ++i) {
        std::array<u16, 3> t = {strip[i], strip[i + 1], strip[i + 2]};
        // A strip joins separate runs by repeating indices, and the triangles this makes have no
        // area. They are skipped but still count in i, so the winding of those after them stays
        // right.
        if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            continue;
        // Every second triangle of a strip runs the other way round, so two corners change places:
        // the strip 0, 1, 2, 3 gives (0, 1, 2) and then (1, 3, 2).
        if (i % 2)
            std::swap(t[1], t[2]);
        out.push_back(t);
    }
    return out;
}

// The same triangle, starting at its lowest index, so windings compare.
std::array<u16, 3> rotated(std::array<u16, 3> t)
{
    // Rotating keeps the cyclic order, so (2, 1, 3) becomes (1, 3, 2) and never (1, 2, 3). Sorting
    // would make both windings look equal.
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

TEST(BodyWriter, TriangleStripKeepsEveryTriangleAndItsWinding)
{
    // The triangles come as two pairs that each share an edge, then one that touches both pairs,
    // so the strip has to continue within a pair and start anew between them. The comparison below
    // also requires the order of the list.
    const std::vector<u16> list = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 0, 4, 6};
    std::vector<std::array<u16, 3>> expected;
    for (size_t t = 0; t < list.size(); t += 3)
        expected.push_back(rotated({list[t], list[t + 1], list[t + 2]}));
    std::vector<std::array<u16, 3>> drawn;
    for (const auto& t : stripTriangles(resbuild::triangleStrip(list)))
        drawn.push_back(rotated(t));
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(resbuild::triangleStrip({}).empty());
}

// Bones are numbered as listed, the shoulder 0 and the elbow 1. The palette gives one bone by name
// and one by number, so both forms are read.
const char kManifest[] = R"(return {
    { name = "props/arm/body", type = "body",
      bones = { { name = "shoulder", position = { 0, 0, 1 } },
                { name = "elbow", parent = "shoulder", position = { 0.5, 0, 0 }, radius = 0.1 } },
      markers = { { name = "m_anchor" }, { name = "m_hand", position = { 1, 0, 1 } } },
      values = { 0.75 }, rootMotion = "m_anchor",
      models = { { parts = { { palette = { "elbow", 0 }, triangles = { 0, 1, 2, 2, 1, 3 },
          vertices = { { position = { 0, 0, 1 }, bones = { 1, 0, 0, 0 } }, { position = { 1, 0, 1 } },
                       { position = { 0, 0, 2 } }, { position = { 1, 0, 2 }, weights = { 0.5, 0.5, 0, 0 } } },
          shader = { shaderType = 0, colour = { 0, 1, 0 } } } } } },
      ragdoll = { bodies = { { name = "shoulder_body", sphere = 0.2, position = { 0, 0, 1 } },
                             { name = "elbow_body", capsule = { a = { 0, 0, 0.1 }, b = { 0, 0, -0.1 }, radius = 0.1 } } },
                  constraints = { { kind = "ragdoll", bodyA = 1, bodyB = 2, limits = { 0.5, 0.3, 0.2 } } } } },
    { name = "props/arm/lift", type = "banm", length = 1,
      bones = { { target = "elbow", component = 8, times = { 60 }, keys = { { 0.5, 0, 0.25 } } } },
      values = { { target = 0, curve = { { 0, 0.75, 0, 0 }, { 1, 1, 0, 0 } } } } },
})";

TEST(BodyWriter, ManifestEntriesBuildBodiesAndClipsTheLoaderReads)
{
    TempDir dir;
    writeWholeFile(dir.file("bodies.lua"), kManifest);
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("bodies.lua"), writer, error)) << error;
    LoadedImage loaded;
    loaded.load(writer.build(), "bodies.res");

    const auto* body =
        static_cast<const BodyResource*>(loaded.find("props/arm/body", makeResourceTag("body")));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(body) % 32, 0u);
    ASSERT_EQ(body->boneCount, 2);
    EXPECT_EQ(body->bone(1).parent, 0);
    EXPECT_FLOAT_EQ(body->bone(1).bind[POSE_RADIUS], 0.1f);
    // The elbow's inverse bind takes it back from (0.5, 0, 1) to the origin.
    EXPECT_FLOAT_EQ(body->bone(1).inverseBind.m[3][0], -0.5f);
    // The elbow's own offset has no z, so this -1 comes from the shoulder and shows that the
    // parent's position is included.
    EXPECT_FLOAT_EQ(body->bone(1).inverseBind.m[3][2], -1.0f);
    EXPECT_FLOAT_EQ(body->marker(1).defaults[POSE_TRANSLATION], 1.0f);
    // The manifest gives this marker no scale, so the 1 is a default filled in by the builder.
    EXPECT_FLOAT_EQ(body->marker(1).defaults[POSE_SCALE], 1.0f);
    EXPECT_STREQ(body->rootMotion()->name.get(), "m_anchor");
    EXPECT_EQ(body->value(0).defaultValue, 0.75f);
    const BodyMeshPart& part = body->model(0)->parts.get()[0];
    EXPECT_EQ(part.paletteBones()[0], 1);
    EXPECT_EQ(part.paletteBones()[1], 0);
    EXPECT_EQ(part.vertexCount, 4);
    // The part stores a strip, whose index count depends on how it was joined, so the test counts
    // the two triangles it draws instead.
    EXPECT_EQ(
        stripTriangles(std::vector<u16>(part.indices.get(), part.indices.get() + part.indexCount)).size(),
        2u);
    EXPECT_EQ(body->model(0)->vertexFormat, 1u);

    // The ragdoll's packfile lies in the body behind its record, and loads as the system it lists.
    const auto* record = static_cast<const PhysicsPackfileResource*>(body->ragdollPackfile.get());
    ASSERT_NE(record, nullptr);
    // The offset counts from the address of the offset field itself, not from the start of the
    // record or of the body.
    const auto* packfile = reinterpret_cast<const u8*>(&record->offset) + record->offset;
    const phys::PackfileLoad ragdoll = phys::loadPackfile(packfile, record->size);
    ASSERT_EQ(ragdoll.status, phys::PACKFILE_LOADED) << ragdoll.problem;
    ASSERT_EQ(ragdoll.system->rigidBodies().size(), 2u);
    EXPECT_EQ(ragdoll.system->rigidBodies()[1]->name(), "elbow_body");
    ASSERT_EQ(ragdoll.system->constraints().size(), 1u);
    EXPECT_EQ(ragdoll.system->constraints()[0]->info().kind, phys::CONSTRAINT_RAGDOLL);
    ragdoll.system->removeReference();

    const auto* clip = static_cast<const Animation*>(loaded.find("props/arm/lift", makeResourceTag("banm")));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->length, 1.0f);
    f32 out[3];
    u16 cache = 0;
    // The track has a single key, at time 60, and is sampled right there, so the result is the
    // key's own values without any blending.
    clip->boneTrack(0)->sample(60.0f, kPoseComponentSteps[8], cache, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    EXPECT_NE(clip->mask()[0], 0);
}

// Each entry breaks one rule, some of them just past a limit: the palette has sixteen entries
// where 15 are allowed, although all name bone 0, and three constants from component 10 on would
// end at 13, past 12.
TEST(BodyWriter, ManifestRefusesBodiesAndClipsTheGameWouldRefuse)
{
    TempDir dir;
    const struct {
        const char* entry;
        const char* message;
    } cases[] = {
        {"{ name = 'b', type = 'body', bones = { { name = 'a', parent = 'z' } } }",
         "names a parent that is not an earlier bone: z"},
        {"{ name = 'b', type = 'body', bones = { { name = 'a' } }, models = { { parts = { { palette = { 'q' "
         "} } } } } }",
         "a part's palette names a bone the body does not have"},
        {"{ name = 'b', type = 'body', markers = { { name = 'm' } }, rootMotion = 'x' }",
         "the root-motion marker is not one of the body's markers: x"},
        {"{ name = 'b', type = 'body', bones = { { name = 'a' } }, models = { { parts = { { palette = "
         "{ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } } } } } }",
         "a part's palette holds more than 15 bones"},
        {"{ name = 'b', type = 'body', ragdoll = { bodies = { { name = 'a_body' } } } }",
         "the ragdoll needs a `box`, `sphere` or `capsule`"},
        {"{ name = 'b', type = 'body', ragdoll = 'hips' }", "`ragdoll` must be a table"},
        {"{ name = 'c', type = 'banm', bones = { { target = 'a', component = 10, constants = { 1, 2, 3 } } } "
         "}",
         "a track covers more than four components or runs past component 12"},
        {"{ name = 'c', type = 'banm', bones = { { target = 'a', times = { 60, 30 }, keys = { { 1 }, { 2 } } "
         "} } }",
         "a track's key times do not rise"},
    };
    // The file is overwritten for each case, but the writer and the error are new, so a message
    // left by one case cannot satisfy the next.
    for (const auto& c : cases) {
        writeWholeFile(dir.file("bad.lua"), std::string("return { ") + c.entry + " }");
        resbuild::ResourceFileWriter writer;
        std::string error;
        EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error)) << c.entry;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
