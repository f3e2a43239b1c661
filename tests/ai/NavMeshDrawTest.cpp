// The navigation mesh's debug drawing: which triangles lie around a point, their edges as lines in
// the batch, and the queued path lines drawn once.
#include "ai/navigation/NavMeshDraw.h"
#include "tests/ai/NavMeshFixture.h"

#include "render/Frame.h"
#include "render/PrimBatch.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using namespace navtest;

// Vertices that reached the device, as the frame counts them.
u32 drawnVertices()
{
    return gfx::g_frame.counters[0];
}

class NavMeshDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrimBatch::flush();
        gfx::g_frame.counters[0] = 0;
        forgetQueuedNavPathLines();
    }
    void TearDown() override
    {
        PrimBatch::flush();
        forgetQueuedNavPathLines();
    }

    void build(std::vector<u8> bytes)
    {
        block = std::move(bytes);
        ASSERT_TRUE(mesh.build(block.data(), block.size()));
    }

    // The lines in the batch, as pairs of end points.
    std::set<std::pair<std::pair<f32, f32>, std::pair<f32, f32>>> batchLines() const
    {
        std::set<std::pair<std::pair<f32, f32>, std::pair<f32, f32>>> lines;
        for (s32 i = 0; i + 1 < PrimBatch::indexCount(); i += 2) {
            const gfx::BatchVertex& a = PrimBatch::vertices()[PrimBatch::indices()[i]];
            const gfx::BatchVertex& b = PrimBatch::vertices()[PrimBatch::indices()[i + 1]];
            std::pair<f32, f32> from{a.position[0], a.position[1]}, to{b.position[0], b.position[1]};
            lines.insert(from < to ? std::make_pair(from, to) : std::make_pair(to, from));
        }
        return lines;
    }

    std::vector<u8> block;
    NavMesh mesh;
};

struct AroundCase {
    const char* name;
    Vec3 centre;
    f32 range;
    std::vector<u16> expected;
};

// A strip of three unit squares along x: triangles 2i and 2i + 1 fill square i.
TEST_F(NavMeshDrawTest, SelectsTheTrianglesWhoseCornersAllLieInTheRing)
{
    build(stripBlock(3));
    const AroundCase cases[] = {
        {"the first square's corners at 0.71", {0.5f, 0.5f, 0.0f}, 1.0f, {0, 1}},
        {"a range just short of the corners", {0.5f, 0.5f, 0.0f}, 0.7f, {}},
        {"a corner at the centre keeps its triangles out", {1.0f, 0.0f, 0.0f}, 5.0f, {3, 4, 5}},
        {"the whole strip, by index", {1.5f, 3.0f, 0.0f}, 10.0f, {0, 1, 2, 3, 4, 5}},
        {"height counts", {0.5f, 0.5f, 10.0f}, 5.0f, {}},
        {"no range", {0.5f, 0.5f, 0.0f}, 0.0f, {}},
        {"a range inside the inner 0.25", {0.0f, 0.0f, 0.0f}, 0.25f, {}},
    };
    for (const AroundCase& c : cases)
        EXPECT_EQ(navTrianglesAround(mesh, c.centre, c.range), c.expected) << c.name;

    NavMesh empty;
    EXPECT_TRUE(navTrianglesAround(empty, {0.0f, 0.0f, 0.0f}, 100.0f).empty());
}

TEST_F(NavMeshDrawTest, DrawsEveryEdgeOfTheSelectionTheBordersLast)
{
    build(stripBlock(2));
    // Only the first square is in range: first its diagonal (from both of its triangles) and its
    // edge shared with the second square, then its three open sides, still in the batch.
    drawNavMeshAround(mesh, {0.5f, 0.5f, 0.0f}, 0.25f, 1.0f);
    EXPECT_EQ(drawnVertices(), 3u * 2u) << "the edges with neighbours, flushed by the border's colour";
    EXPECT_EQ(PrimBatch::currentKind(), PrimBatch::kKindLines);
    using Line = std::pair<std::pair<f32, f32>, std::pair<f32, f32>>;
    const std::set<Line> border = {{{0, 0}, {0, 1}}, {{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}};
    EXPECT_EQ(batchLines(), border);
    EXPECT_EQ(PrimBatch::indexCount(), 6);
}

TEST_F(NavMeshDrawTest, NothingInRangeDrawsNothing)
{
    build(stripBlock(2));
    drawNavMeshAround(mesh, {50.0f, 0.0f, 0.0f}, 0.25f, 10.0f);
    EXPECT_EQ(PrimBatch::vertexCount(), 0);
    EXPECT_EQ(drawnVertices(), 0u);
}

TEST_F(NavMeshDrawTest, QueuedPathLinesAreDrawnOnceThenForgotten)
{
    queueNavPathLine({0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 1.0f});
    queueNavPathLine({2.0f, 0.0f, 1.0f}, {2.0f, 3.0f, 1.0f});
    drawQueuedNavPathLines(0.25f);
    ASSERT_EQ(PrimBatch::vertexCount(), 4);
    EXPECT_EQ(PrimBatch::vertices()[3].position[1], 3.0f);
    EXPECT_EQ(PrimBatch::vertices()[3].position[2], 1.0f);
    PrimBatch::flush();

    drawQueuedNavPathLines(0.25f);
    EXPECT_EQ(PrimBatch::vertexCount(), 0) << "the next frame draws only what it queued";

    queueNavPathLine({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    forgetQueuedNavPathLines();
    drawQueuedNavPathLines(0.25f);
    EXPECT_EQ(PrimBatch::vertexCount(), 0);
}

} // namespace
