/*
 * Turns navigation data into coloured debug lines handed to PrimBatch. Mesh drawing is immediate:
 * it selects triangles by distance and emits their edges in two colour passes. Path lines instead
 * wait in one function-local list that the queue, draw and forget functions share, and both
 * drawing and forgetting empty it.
 */
#include "ai/navigation/NavMeshDraw.h"

#include "ai/navigation/NavMesh.h"
#include "render/PrimBatch.h"

#include <utility>

namespace {

constexpr f32 kInnerRadius = 0.25f;
constexpr f32 kMeshColour[4] = {0.2f, 0.9f, 0.3f, 1.0f};
constexpr f32 kBorderColour[4] = {0.9f, 0.2f, 0.2f, 1.0f};
constexpr f32 kPathColour[4] = {0.2f, 0.5f, 1.0f, 1.0f};
constexpr u32 kLineState = PrimBatch::kNoAlphaTest | PrimBatch::kDepthLessEqual;

std::vector<std::pair<Vec3, Vec3>>& queuedPathLines()
{
    static std::vector<std::pair<Vec3, Vec3>> lines;
    return lines;
}

void addLine(const Vec3& from, const Vec3& to)
{
    const f32 a[3] = {from.x, from.y, from.z};
    const f32 b[3] = {to.x, to.y, to.z};
    PrimBatch::addLine3D(a, b);
}

} // namespace

std::vector<u16> navTrianglesAround(const NavMesh& mesh, const Vec3& centre, f32 range)
{
    std::vector<u16> found;
    // Written as a negation so that a NaN range also returns empty; at 0.25 or below, no distance
    // could pass both limits.
    if (!(range > kInnerRadius))
        return found;
    const f32 innerSq = kInnerRadius * kInnerRadius;
    const f32 outerSq = range * range;
    for (u32 i = 0; i < mesh.triangleCount(); ++i) {
        const NavTriangle& triangle = *mesh.triangleAt(static_cast<u16>(i));
        bool within = true;
        for (int c = 0; c < 3 && within; ++c) {
            // Squared lengths spare a square root: with range 10 the squared distance must lie
            // between 0.0625 and 100, both excluded. One failing corner ends the loop.
            const f32 distanceSq = vec3LengthSq(mesh.corner(triangle, c) - centre);
            within = distanceSq > innerSq && distanceSq < outerSq;
        }
        if (within)
            found.push_back(static_cast<u16>(i));
    }
    return found;
}

// Edges with a neighbour first, then the border's.
void drawNavMeshAround(const NavMesh& mesh, const Vec3& centre, f32, f32 range)
{
    const std::vector<u16> around = navTrianglesAround(mesh, centre, range);
    if (around.empty())
        return;
    // One pass per colour sets the render state twice instead of once per edge. An edge shared by
    // two selected triangles is drawn from both sides.
    for (const bool border : {false, true}) {
        PrimBatch::setRenderState(kLineState, border ? kBorderColour : kMeshColour, nullptr, 0.0f);
        for (const u16 index : around) {
            const NavTriangle& triangle = *mesh.triangleAt(index);
            for (int edge = 0; edge < 3; ++edge)
                if ((triangle.neighbourIndex(edge) == NavMesh::kNone) == border)
                    addLine(mesh.corner(triangle, edge), mesh.corner(triangle, (edge + 1) % 3));
        }
    }
}

void queueNavPathLine(const Vec3& from, const Vec3& to)
{
    queuedPathLines().emplace_back(from, to);
}

void drawQueuedNavPathLines(f32)
{
    std::vector<std::pair<Vec3, Vec3>>& lines = queuedPathLines();
    if (!lines.empty()) {
        PrimBatch::setRenderState(kLineState, kPathColour, nullptr, 0.0f);
        for (const auto& [from, to] : lines)
            addLine(from, to);
    }
    // Without this the next draw would repeat these lines; clear keeps the capacity for reuse.
    lines.clear();
}

void forgetQueuedNavPathLines()
{
    queuedPathLines().clear();
}
