// Level records with placed meshes for the renderer's tests, built with resbuild and held aligned.
#pragma once

#include "render/SurfaceShader.h"
#include "scene/draw/LevelRecord.h"
#include "scene/draw/Renderer.h"
#include "tests/scene/SceneFixtures.h"
#include "tools/resbuild/LevelWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace rendertest {

using scenetest::LevelBlock;

// A flat quad in the plane z = height over x0..x1, y0..y1, as a triangle list of one colour.
inline resbuild::LevelModel quadModel(f32 x0, f32 y0, f32 x1, f32 y1, f32 height, u32 colour,
                                      std::vector<u8> shader)
{
    resbuild::LevelModel model;
    model.shader = std::move(shader);
    model.vertices = resbuild::batchVertices(
        {{x0, y0, height}, {x1, y0, height}, {x0, y1, height}, {x1, y1, height}}, colour);
    model.vertexCount = 4;
    model.indices = {0, 1, 2, 2, 1, 3};
    return model;
}

// Vertex colours that add nothing to a lit material's diffuse colour.
constexpr u32 kBlackVertices = 0xFF000000u;

// A lit, two-sided surface shader without layers whose ambient colour is half the colour: over
// black vertex colours and without lights the basic type, which adds the diffuse colour to itself,
// then shows the colour.
inline resbuild::SurfaceShaderDesc colourDesc(f32 r, f32 g, f32 b, f32 opacity = 1.0f, u32 type = 0,
                                              f32 glow = 0.0f)
{
    const f32 colour[3] = {r, g, b};
    resbuild::SurfaceShaderDesc recipe = resbuild::flatShaderDesc(type, colour, opacity, glow, kAutomaticCode,
                                                                  kShaderLighting | kShaderCullNone);
    for (f32& c : recipe.thirdColour)
        c *= 0.5f;
    return recipe;
}

inline std::vector<u8> shaderOfColour(f32 r, f32 g, f32 b, f32 opacity = 1.0f, u32 type = 0, f32 glow = 0.0f)
{
    return resbuild::surfaceShaderBytes(colourDesc(r, g, b, opacity, type, glow));
}

inline resbuild::LevelMesh meshOf(int model, std::vector<u16> cells, f32 maxDistance = 1000.0f)
{
    resbuild::LevelMesh mesh;
    mesh.cells = std::move(cells);
    mesh.lods.push_back({model, maxDistance});
    const f32 bounds[6] = {-100, -100, -100, 100, 100, 100};
    std::copy(bounds, bounds + 6, mesh.localBounds);
    return mesh;
}

inline const LevelRecord* record(const LevelBlock& block)
{
    return reinterpret_cast<const LevelRecord*>(block.words.data());
}

// Builds the level, checks it as its load would and gives it to the renderer in place of the last
// one; the block must outlive the level's use.
inline std::unique_ptr<LevelBlock> loadLevel(Renderer& renderer,
                                             const resbuild::LevelDescription& description)
{
    auto block = std::make_unique<LevelBlock>(resbuild::writeLevel(description));
    EXPECT_EQ(checkLevelRecord(block->words.data(), block->size), nullptr);
    renderer.releaseLevel();
    renderer.init(record(*block), 0);
    return block;
}

} // namespace rendertest
