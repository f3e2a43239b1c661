// A level manifest's navigation triangles written into the record's block: the block the mesh
// builds, with merged corners, neighbours across shared edges and faces wound for the edge test,
// and the manifest errors of triangles the mesh could not use.
#include "ai/navigation/LevelNavMesh.h"
#include "ai/navigation/NavMesh.h"
#include "scene/draw/LevelRecord.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"
#include "tests/tools/LoadedImage.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

u32 blockWord(const u8* block, int at)
{
    // Copying the four bytes reads the word without asking for an aligned address or breaking the
    // aliasing rules.
    u32 value;
    std::memcpy(&value, block + at, 4);
    return value;
}

// The level record of a manifest of one 'levl' entry; null (and a failed test) when it does not build.
const LevelRecord* loadLevel(const char* manifest, const char* name, LoadedImage& loaded, TempDir& dir)
{
    writeWholeFile(dir.file("level.lua"), manifest);
    resbuild::ResourceFileWriter writer;
    std::string error;
    // The fatal assertions work only in functions that return nothing, so the failure is recorded
    // here and the null tells the caller to stop.
    if (!resbuild::readManifest(dir.file("level.lua"), writer, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    loaded.load(writer.build(), "level.res");
    // The caller owns the loaded image and has to keep it for as long as it uses the record
    // returned here.
    return static_cast<const LevelRecord*>(loaded.find(name, makeResourceTag("levl")));
}

// Two unit squares side by side, four triangles whose corners come in both orders, the last of
// area type 3; the second square's triangles list the shared corners as separate numbers.
const char kTwoSquares[] = R"(
    return { { name = "levels/yard", type = "levl", cells = { { name = "yard" } },
               navMesh = { { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 0, 0 } },
                           { { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } },
                           { { 1, 0, 0.5 }, { 2, 0, 0.5 }, { 1, 1, 0.5 }, area = 0 },
                           { { 2, 0, 0.5 }, { 2, 1, 0.5 }, { 1, 1, 0.5 }, area = 3 } } } })";

TEST(LevelNavMeshWriter, AManifestMeshBuildsWoundAndJoined)
{
    TempDir dir;
    LoadedImage loaded;
    const LevelRecord* level = loadLevel(kTwoSquares, "levels/yard", loaded, dir);
    ASSERT_NE(level, nullptr);
    const u8* block = level->navMeshBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ((block - reinterpret_cast<const u8*>(level)) % 4, 0);

    // Corners equal exactly are one vertex: (1, 0) and (1, 1) at heights 0 and 0.5 stay apart.
    EXPECT_EQ(blockWord(block, 8), 4u);
    // The words at 4 and 12 are offsets counted from their own places, to the vertices and to the
    // faces. The faces follow the vertices directly, so the distance between the two starts,
    // divided by the size of a vertex, is the vertex count.
    const u32 vertexCount = (12 + blockWord(block, 12) - (4 + blockWord(block, 4))) / NavMesh::kVertexBytes;
    // Four triangles give twelve corners. Each square repeats the two ends of its diagonal, which
    // leaves four vertices a square and eight in all.
    EXPECT_EQ(vertexCount, 8u);
    const std::size_t size =
        NavMesh::kHeaderBytes + vertexCount * NavMesh::kVertexBytes + 4 * NavMesh::kFaceBytes;

    NavMesh mesh;
    ASSERT_TRUE(mesh.build(block, size));
    ASSERT_EQ(mesh.triangleCount(), 4u);
    for (u16 i = 0; i < 4; ++i) {
        const NavTriangle& t = *mesh.triangleAt(i);
        // In the manifest the first triangle runs clockwise and the other three counter-clockwise.
        // All four centroids can pass the edge test only if the writer has turned them the same
        // way.
        EXPECT_TRUE(mesh.containsPoint(t, t.centroid)) << "triangle " << i << " wound for the edge test";
    }
    // The squares' diagonals join their halves; the squares themselves meet at different heights.
    const auto neighbours = [&](u16 i) {
        std::vector<u16> out;
        for (int k = 0; k < 3; ++k)
            if (mesh.triangleAt(i)->neighbourIndex(k) != NavMesh::kNone)
                out.push_back(mesh.triangleAt(i)->neighbourIndex(k));
        return out;
    };
    // Triangles 0 and 1 share the edge from (1, 0) to (0, 1), and 2 and 3 the one from (2, 0) to
    // (1, 1). Along x = 1 the squares have different vertices, so 1 and 2 are not joined.
    EXPECT_EQ(neighbours(0), std::vector<u16>{1});
    EXPECT_EQ(neighbours(1), std::vector<u16>{0});
    EXPECT_EQ(neighbours(2), std::vector<u16>{3});
    EXPECT_EQ(neighbours(3), std::vector<u16>{2});
    EXPECT_EQ(mesh.triangleAt(3)->areaType, 3);
    // The second square's diagonal is the line x + y = 2. This point has 1.8 + 0.9 = 2.7 and lies
    // beyond it, in triangle 3.
    EXPECT_EQ(mesh.indexOf(mesh.findContainingTriangle({1.8f, 0.9f, 0.5f}, 0xFF)), 3);
    EXPECT_EQ(mesh.indexOf(mesh.findContainingTriangle({0.2f, 0.2f, 0.0f}, 1)), 0);
}

TEST(LevelNavMeshWriter, AGridSharesEveryInnerEdge)
{
    // A 3 x 3 grid of squares, each split along alternating diagonals, corners in given order.
    std::vector<resbuild::LevelNavTriangle> triangles;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const Vec3 p00 = {f32(column), f32(row), 0}, p10 = {f32(column + 1), f32(row), 0};
            const Vec3 p01 = {f32(column), f32(row + 1), 0}, p11 = {f32(column + 1), f32(row + 1), 0};
            // Changing the diagonal from square to square makes shared edges meet different
            // corners of the triangles on either side, so matching cannot depend on one fixed
            // pattern.
            if ((row + column) % 2 == 0) {
                triangles.push_back({{p00, p10, p11}, 0});
                triangles.push_back({{p00, p11, p01}, 0});
            } else {
                triangles.push_back({{p00, p10, p01}, 0});
                triangles.push_back({{p10, p11, p01}, 0});
            }
        }
    std::vector<u8> block;
    std::string error;
    ASSERT_TRUE(resbuild::writeNavMeshBlock(triangles, block, error)) << error;
    NavMesh mesh;
    ASSERT_TRUE(mesh.build(block.data(), block.size())) << "neighbours reciprocal";
    int joined = 0;
    for (u16 i = 0; i < mesh.triangleCount(); ++i)
        for (int k = 0; k < 3; ++k)
            joined += mesh.triangleAt(i)->neighbourIndex(k) != NavMesh::kNone;
    // Eighteen triangles have 54 sides. The 12 on the outer border have no neighbour, which leaves
    // 42, or two for each of the 21 inner edges.
    EXPECT_EQ(joined, 2 * (9 + 12))
        << "nine diagonals and twelve inner grid edges, each seen from both sides";
    NavPath path;
    // The two points lie in opposite corner squares, so a path exists only if the joined edges
    // lead all the way across the grid.
    EXPECT_TRUE(mesh.findPath(path, mesh.findContainingTriangle({2.9f, 2.9f, 0}, 1),
                              mesh.findContainingTriangle({0.1f, 0.1f, 0}, 1), {}, 1, 1, {2.9f, 2.9f, 0}));

    // The block goes last in its record, which ends with it.
    resbuild::LevelDescription level;
    level.cells.emplace_back();
    level.navMeshBlock = block;
    const resbuild::ResourceData record = resbuild::writeLevel(level);
    // The record is copied into words so that it starts on a 4-byte boundary. The count is rounded
    // up, 10 bytes taking 3 words, but the lookup below gets the true size, so the padding is not
    // taken for part of the block.
    std::vector<u32> words((record.size() + 3) / 4);
    std::memcpy(words.data(), record.bytes().data(), record.size());
    const u8* found = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(findLevelNavMeshBlock(words.data(), record.size(), found, size));
    EXPECT_EQ(size, block.size());
    EXPECT_EQ(std::memcmp(found, block.data(), block.size()), 0);
}

struct BadNavMesh {
    const char* name;
    const char* triangles; // the navMesh list's items
    const char* message;
};

// Messages number the triangles from 1. Area is measured in x and y only: (0, 0), (1, 1), (2, 2)
// has none, since 1 * 2 - 1 * 2 = 0, although the third corner is 5 higher. An edge can join two
// triangles at most, because a triangle keeps one neighbour for each side. In Lua 1 / 0 is
// infinity, not an error.
const BadNavMesh kBadNavMeshes[] = {
    {"collinear corners",
     "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 0, 0 }, { 1, 1, 0 }, { 2, 2, 5 } }",
     "navigation triangle 2 has no area in x and y"},
    {"upright triangle", "{ { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 } }",
     "navigation triangle 1 has no area in x and y"},
    {"two corners the same", "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 0 } }",
     "navigation triangle 1 has no area in x and y"},
    {"edge of three triangles",
     "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 0, 0, 0 }, { 1, 0, 0 }, { 0, -1, 0 } }, "
     "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 2, 1 } }",
     "navigation triangles 1, 2 and 3 share one edge"},
    {"area past 255", "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, area = 256 }",
     "navigation triangle 1's area must be a whole number from 0 to 255"},
    {"negative area", "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, area = -1 }",
     "navigation triangle 1's area must be a whole number from 0 to 255"},
    {"two corners only", "{ { 0, 0, 0 }, { 1, 0, 0 } }",
     "navigation triangle 1 needs three corners of x, y and z"},
    {"corner of two numbers", "{ { 0, 0, 0 }, { 1, 0 }, { 0, 1, 0 } }",
     "navigation triangle 1 needs three corners of x, y and z"},
    {"corner infinite", "{ { 0, 0, 0 }, { 1 / 0, 0, 0 }, { 0, 1, 0 } }",
     "navigation triangle 1 has a corner that is not finite"},
    {"not a table", "{ { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, 7", "navigation triangle 2 is not a table"},
};

// The fixture holds nothing of its own; it only turns each row of the table into a test that
// passes or fails alone.
class LevelNavMeshManifest : public testing::TestWithParam<BadNavMesh> {};

TEST_P(LevelNavMeshManifest, RefusesTrianglesTheMeshCannotUse)
{
    TempDir dir;
    // The row's text becomes the items of the navMesh list in a level that is otherwise the same
    // for every case, so only the triangles can cause the refusal.
    writeWholeFile(dir.file("bad.lua"), std::string(R"(return { { name = "l", type = "levl", cells = { {} },
                                                                 navMesh = { )") +
                                            GetParam().triangles + " } } }");
    resbuild::ResourceFileWriter writer;
    std::string error;
    EXPECT_FALSE(resbuild::readManifest(dir.file("bad.lua"), writer, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Triangles, LevelNavMeshManifest, testing::ValuesIn(kBadNavMeshes),
                         caseNameOf<BadNavMesh>);

TEST(LevelNavMeshWriter, RefusesMoreTrianglesThanSixteenBitIndicesHold)
{
    std::vector<resbuild::LevelNavTriangle> triangles(32768);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        // Triangle i touches the next one only at the corner (i + 1, 0), so no edge is shared and
        // the count is the one thing wrong. These whole numbers are exact as floats, so the
        // touching corners merge.
        const f32 x = f32(i);
        triangles[i].corners[0] = {x, 0, 0};
        triangles[i].corners[1] = {x + 1, 0, 0};
        triangles[i].corners[2] = {x, 1, 0};
    }
    std::vector<u8> block;
    std::string error;
    EXPECT_FALSE(resbuild::writeNavMeshBlock(triangles, block, error));
    EXPECT_NE(error.find("32768 triangles: at most 32767"), std::string::npos) << error;
    // One triangle fewer is exactly the limit of 32767. The mesh then has 32768 different corners
    // at y = 0 and 32767 at y = 1, 65535 in all.
    triangles.pop_back();
    EXPECT_TRUE(resbuild::writeNavMeshBlock(triangles, block, error)) << error;
    NavMesh mesh;
    EXPECT_TRUE(mesh.build(block.data(), block.size()));
    EXPECT_EQ(mesh.triangleCount(), 32767u);
}

TEST(LevelNavMeshWriter, ALevelWithoutTrianglesNamesNoBlock)
{
    TempDir dir;
    LoadedImage loaded;
    const LevelRecord* level = loadLevel(
        R"(return { { name = "l", type = "levl", cells = { {} }, navMesh = {} } })", "l", loaded, dir);
    ASSERT_NE(level, nullptr);
    // An offset of 1 marks a level without a block, and navMeshBlock() turns it into null, not
    // into a pointer one byte further on.
    EXPECT_EQ(level->navMesh.offset, 1);
    EXPECT_EQ(level->navMeshBlock(), nullptr);
}

} // namespace
