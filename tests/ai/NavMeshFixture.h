// Navigation mesh blocks for tests: a block written from vertices and faces (neighbours from the
// edges two faces share), and strips and grids of unit squares wound so that their insides pass
// the mesh's edge test.
#pragma once

#include "ai/navigation/NavMesh.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace navtest {

struct TestFace {
    u16 a, b, c;
    u8 areaType = 0;
};

constexpr std::size_t kVertexStart = 16;

inline std::size_t faceStart(std::size_t vertexCount)
{
    return kVertexStart + vertexCount * NavMesh::kVertexBytes;
}

inline void putU16(std::vector<u8>& bytes, std::size_t at, u16 value)
{
    bytes[at] = static_cast<u8>(value);
    bytes[at + 1] = static_cast<u8>(value >> 8);
}

inline void putU32(std::vector<u8>& bytes, std::size_t at, u32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<u8>(value >> (8 * i));
}

inline void putF32(std::vector<u8>& bytes, std::size_t at, f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    putU32(bytes, at, bits);
}

// A mesh block of the given vertices and faces, vertices after the header and faces after them;
// neighbours come from the edges two faces share by vertex index.
inline std::vector<u8> writeBlock(const std::vector<Vec3>& vertices, const std::vector<TestFace>& faces)
{
    const std::size_t facesAt = faceStart(vertices.size());
    std::vector<u8> bytes(facesAt + faces.size() * NavMesh::kFaceBytes, 0);
    putU32(bytes, 4, static_cast<u32>(kVertexStart - 4));
    putU32(bytes, 8, static_cast<u32>(faces.size()));
    putU32(bytes, 12, static_cast<u32>(facesAt - 12));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        putF32(bytes, kVertexStart + 12 * i, vertices[i].x);
        putF32(bytes, kVertexStart + 12 * i + 4, vertices[i].y);
        putF32(bytes, kVertexStart + 12 * i + 8, vertices[i].z);
    }
    std::map<std::pair<u16, u16>, std::vector<std::pair<std::size_t, int>>> edges;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const u16 corners[3] = {faces[i].a, faces[i].b, faces[i].c};
        for (int k = 0; k < 3; ++k) {
            const u16 e = corners[k];
            const u16 f = corners[(k + 1) % 3];
            edges[{std::min(e, f), std::max(e, f)}].push_back({i, k});
        }
    }
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const std::size_t at = facesAt + 16 * i;
        putU16(bytes, at, faces[i].a);
        putU16(bytes, at + 2, faces[i].b);
        putU16(bytes, at + 4, faces[i].c);
        for (int k = 0; k < 3; ++k)
            putU16(bytes, at + 6 + 2 * k, NavMesh::kNone);
        bytes[at + 12] = faces[i].areaType;
    }
    for (const auto& [edge, sides] : edges) {
        if (sides.size() != 2)
            continue;
        putU16(bytes, facesAt + 16 * sides[0].first + 6 + 2 * sides[0].second,
               static_cast<u16>(sides[1].first));
        putU16(bytes, facesAt + 16 * sides[1].first + 6 + 2 * sides[1].second,
               static_cast<u16>(sides[0].first));
    }
    return bytes;
}

// A strip of unit squares along x, two triangles each, wound so that their insides pass the edge
// test; triangle 2i is the square's lower left half. Neighbouring triangles follow by index.
inline std::vector<u8> stripBlock(int squares, const std::map<int, u8>& areaTypes = {})
{
    std::vector<Vec3> vertices;
    for (int i = 0; i <= squares; ++i) {
        vertices.push_back({static_cast<f32>(i), 0.0f, 0.0f});
        vertices.push_back({static_cast<f32>(i), 1.0f, 0.0f});
    }
    std::vector<TestFace> faces;
    for (int i = 0; i < squares; ++i) {
        const u16 b0 = static_cast<u16>(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        faces.push_back({b0, t0, b1});
        faces.push_back({b1, t0, t1});
    }
    for (const auto& [index, type] : areaTypes)
        faces[index].areaType = type;
    return writeBlock(vertices, faces);
}

// A grid of unit squares, `columns` wide and `rows` deep, two triangles each as in the strip; the
// square at (column, row) holds triangles 2 (row * columns + column) and the one after. Squares in
// `walls` get area type 2.
inline std::vector<u8> gridBlock(int columns, int rows, const std::vector<std::pair<int, int>>& walls)
{
    std::vector<Vec3> vertices;
    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column)
            vertices.push_back({static_cast<f32>(column), static_cast<f32>(row), 0.0f});
    const auto at = [columns](int column, int row) { return static_cast<u16>(row * (columns + 1) + column); };
    std::vector<TestFace> faces;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            u8 type = 0;
            for (const auto& wall : walls)
                if (wall.first == column && wall.second == row)
                    type = 2;
            faces.push_back({at(column, row), at(column, row + 1), at(column + 1, row), type});
            faces.push_back({at(column + 1, row), at(column, row + 1), at(column + 1, row + 1), type});
        }
    }
    return writeBlock(vertices, faces);
}

// Queries and walks: a closed tube with no border, and a way to break a built mesh's links.

// A closed tube along x, `segments` long, with a triangular cross-section and a cap at each end:
// every edge is shared by two faces, so no edge is a border. 6 × segments + 2 triangles; the first
// cap is the last face but one.
inline std::vector<u8> tubeBlock(int segments)
{
    const Vec3 section[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 1.0f}};
    std::vector<Vec3> vertices;
    for (int i = 0; i <= segments; ++i)
        for (const Vec3& s : section)
            vertices.push_back({static_cast<f32>(i), s.y, s.z});
    const auto at = [](int ring, int j) { return static_cast<u16>(3 * ring + j % 3); };
    std::vector<TestFace> faces;
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < 3; ++j) {
            faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
            faces.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    }
    faces.push_back({at(0, 0), at(0, 2), at(0, 1)});
    faces.push_back({at(segments, 0), at(segments, 1), at(segments, 2)});
    return writeBlock(vertices, faces);
}

// Rewrites a neighbour link of a block a mesh was built from: the mesh reads its links from the
// block, so this makes the broken links no checked block has.
inline void patchNeighbour(std::vector<u8>& block, std::size_t face, int slot, u16 index)
{
    const std::size_t facesAt =
        12 + (block[12] | (block[13] << 8) | (block[14] << 16) | (static_cast<std::size_t>(block[15]) << 24));
    putU16(block, facesAt + NavMesh::kFaceBytes * face + 6 + 2 * slot, index);
}

// ---- the navigation behaviours' builders ----

// The block with its first `vertexCount` vertices raised to `height`: a mesh at a character's
// height, so that probes from its centre towards a waypoint run level.
inline std::vector<u8> liftedBlock(std::vector<u8> bytes, std::size_t vertexCount, f32 height)
{
    for (std::size_t i = 0; i < vertexCount; ++i)
        putF32(bytes, kVertexStart + 12 * i + 8, height);
    return bytes;
}

} // namespace navtest
